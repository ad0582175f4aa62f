#version 150
// Flying down a striped tunnel.

uniform vec2 resolution;
uniform float time; // @internal
uniform float speed = 0.4;
uniform float segments = 0.4;
uniform float wall_r = 0.3; // @color r wall
uniform float wall_g = 0.6; // @color g wall
uniform float wall_b = 1.0; // @color b wall

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = (texCoordVarying - 0.5) * vec2(aspect, 1.0);
    float r = max(length(p), 0.001);
    float a = atan(p.y, p.x) / 6.2831853;
    float depth = 0.3 / r + time * mix(0.1, 4.0, speed);
    float n = floor(mix(2.0, 24.0, segments));
    float pattern = mod(floor(depth * 2.0) + floor(a * n), 2.0);
    float fog = clamp(r * 2.5, 0.0, 1.0);
    outputColor = vec4(vec3(wall_r, wall_g, wall_b) * mix(0.35, 1.0, pattern) * fog, 1.0);
}
