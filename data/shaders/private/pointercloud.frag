#version 150
// Round points in the colour the vertex stage chose.

in vec4 pointColour;
out vec4 outputColor;

void main() {
    vec2 d = gl_PointCoord - vec2(0.5);
    if (dot(d, d) > 0.25) discard;
    outputColor = pointColour;
}
