#version 150
// Benchmark generator: drifting rings over colour bands, a fixed amount of
// arithmetic per pixel and no texture reads.

uniform vec2 resolution; // @internal
uniform float time; // @internal
uniform float speed = 0.5;
uniform float rings = 0.4;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec2 uv = texCoordVarying;
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = (uv - 0.5) * vec2(aspect, 1.0);
    float t = time * (0.2 + speed);
    float r = length(p);
    float wave = sin(r * (8.0 + rings * 40.0) - t * 3.0);
    vec3 bands = 0.5 + 0.5 * cos(6.2831 * (uv.x + vec3(0.0, 0.33, 0.67)) + t);
    outputColor = vec4(bands * (0.6 + 0.4 * wave), 1.0);
}
