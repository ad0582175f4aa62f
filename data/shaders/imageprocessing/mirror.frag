#version 150
// Mirrors the left half onto the right and/or the top half onto the bottom.

uniform sampler2D textura1;
uniform bool horizontal;
uniform bool vertical;
uniform bool swap_halves;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec2 uv = texCoordVarying;
    if (horizontal) uv.x = swap_halves ? 0.5 + abs(uv.x - 0.5) : 0.5 - abs(uv.x - 0.5);
    if (vertical) uv.y = swap_halves ? 0.5 + abs(uv.y - 0.5) : 0.5 - abs(uv.y - 0.5);
    outputColor = texture(textura1, uv);
}
