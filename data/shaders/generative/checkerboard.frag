#version 150
// A checkerboard of two colours that can scroll diagonally.

uniform vec2 resolution;
uniform float time; // @internal
uniform float cells = 0.3;
uniform float speed = 0.1;
uniform float a_r = 0.95; // @color r first
uniform float a_g = 0.95; // @color g first
uniform float a_b = 0.95; // @color b first
uniform float b_r = 0.05; // @color r second
uniform float b_g = 0.05; // @color g second
uniform float b_b = 0.1; // @color b second

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    float n = floor(mix(2.0, 40.0, cells));
    vec2 p = texCoordVarying * vec2(aspect, 1.0) * n + time * speed * 2.0;
    float check = mod(floor(p.x) + floor(p.y), 2.0);
    outputColor = vec4(mix(vec3(a_r, a_g, a_b), vec3(b_r, b_g, b_b), check), 1.0);
}
