#version 150
// A scrolling grid of thin lines.

uniform vec2 resolution;
uniform float time; // @internal
uniform float spacing = 0.3;
uniform float thickness = 0.2;
uniform float speed = 0.2;
uniform float grid_r = 0.0; // @color r grid
uniform float grid_g = 1.0; // @color g grid
uniform float grid_b = 0.5; // @color b grid

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec2 pixel = texCoordVarying * resolution;
    float cell = mix(8.0, 120.0, spacing);
    vec2 q = mod(pixel + vec2(0.0, time * mix(0.0, 200.0, speed)), cell);
    vec2 d = min(q, cell - q);
    float w = mix(0.5, 6.0, thickness);
    float line = 1.0 - smoothstep(w * 0.5, w * 0.5 + 1.0, min(d.x, d.y));
    outputColor = vec4(vec3(grid_r, grid_g, grid_b) * line, 1.0);
}
