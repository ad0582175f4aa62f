#version 150
// The grey depth picture shown through a heat ramp: far blue, through green
// and yellow, to near red.

uniform sampler2D profundidad;
uniform vec2 resolution;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float d = clamp(texture(profundidad, texCoordVarying).r, 0.0, 1.0);
    vec3 ramp = clamp(vec3(1.5 - abs(4.0 * d - 3.0), 1.5 - abs(4.0 * d - 2.0), 1.5 - abs(4.0 * d - 1.0)), 0.0, 1.0);
    outputColor = vec4(ramp, 1.0);
}
