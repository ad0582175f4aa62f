#version 150
// Mirrors the input horizontally and/or vertically; amount fades to the flip.

uniform sampler2D textura1;
uniform bool flip_x;
uniform bool flip_y;
uniform float amount = 1.0;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec2 uv = texCoordVarying;
    vec2 flipped = vec2(flip_x ? 1.0 - uv.x : uv.x, flip_y ? 1.0 - uv.y : uv.y);
    outputColor = mix(texture(textura1, uv), texture(textura1, flipped), amount);
}
