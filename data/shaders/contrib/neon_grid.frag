#version 150
// A glowing grid floor racing towards a horizon.

uniform vec2 resolution;
uniform float time; // @internal
uniform float speed = 0.4;
uniform float density = 0.4;
uniform float horizon = 0.45;
uniform float neon_r = 1.0; // @color r neon
uniform float neon_g = 0.1; // @color g neon
uniform float neon_b = 0.9; // @color b neon

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec2 uv = texCoordVarying;
    float below = uv.y - horizon;
    vec3 colour = vec3(0.0);
    if (below > 0.0) {
        float z = 1.0 / below;
        vec2 floorUv = vec2((uv.x - 0.5) * z, z + time * mix(0.5, 8.0, speed));
        vec2 g = abs(fract(floorUv * mix(0.3, 2.0, density)) - 0.5);
        float line = 1.0 - smoothstep(0.0, 0.04 * z, min(g.x, g.y));
        float fade = clamp(below * 3.0, 0.0, 1.0);
        colour = vec3(neon_r, neon_g, neon_b) * line * fade;
    } else {
        colour = vec3(neon_r, neon_g, neon_b) * 0.15 * exp(below * 20.0);
    }
    outputColor = vec4(colour, 1.0);
}
