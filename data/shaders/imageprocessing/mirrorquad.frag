#version 150
// Builds a four-way mirror: one quarter of the input is reflected into the
// other three, so the picture becomes symmetric about both centre lines.
// The switches choose which quarter is the source; zoom moves in towards the
// centre, where the four reflections meet.

uniform sampler2D textura1;
uniform bool swap_x;
uniform bool swap_y;
uniform float zoom = 0.0;

in vec2 texCoordVarying;
out vec4 outputColor;

// Folds a coordinate onto one half: 0..0.5, or 0.5..1 when `other` is set.
float fold(float x, bool other) {
    float d = abs(x - 0.5);
    return other ? 0.5 + d : 0.5 - d;
}

void main() {
    vec2 uv = 0.5 + (texCoordVarying - 0.5) * mix(1.0, 0.25, clamp(zoom, 0.0, 1.0));
    outputColor = texture(textura1, vec2(fold(uv.x, swap_x), fold(uv.y, swap_y)));
}
