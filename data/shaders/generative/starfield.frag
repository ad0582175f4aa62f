#version 150
// Stars rushing towards the viewer.

uniform vec2 resolution;
uniform float time; // @internal
uniform float speed = 0.4;
uniform float density = 0.5;
uniform float star_r = 0.9; // @color r star
uniform float star_g = 0.95; // @color g star
uniform float star_b = 1.0; // @color b star

in vec2 texCoordVarying;
out vec4 outputColor;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = (texCoordVarying - 0.5) * vec2(aspect, 1.0);
    vec3 colour = vec3(0.0);
    for (int layer = 0; layer < 4; ++layer) {
        float depth = fract(float(layer) * 0.25 + time * mix(0.02, 0.6, speed));
        float zoom = mix(20.0, 0.5, depth);
        vec2 q = p * zoom * mix(4.0, 16.0, density) + float(layer) * 17.0;
        vec2 id = floor(q);
        vec2 f = fract(q) - 0.5;
        float h = hash(id);
        vec2 offset = vec2(hash(id + 3.1), hash(id + 7.7)) - 0.5;
        float d = length(f - offset * 0.7);
        float star = (1.0 - smoothstep(0.0, 0.08, d)) * step(0.75, h);
        colour += star * depth * (1.0 - depth) * 4.0 * vec3(star_r, star_g, star_b);
    }
    outputColor = vec4(colour, 1.0);
}
