#version 150
// Glowing sine lines across the picture.

uniform vec2 resolution;
uniform float time; // @internal
uniform float lines = 0.3;
uniform float amplitude = 0.4;
uniform float frequency = 0.3;
uniform float speed = 0.4;
uniform float line_r = 0.3; // @color r line
uniform float line_g = 1.0; // @color g line
uniform float line_b = 0.8; // @color b line

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec2 uv = texCoordVarying;
    int count = int(mix(1.0, 8.0, lines));
    float glow = 0.0;
    for (int i = 0; i < 8; ++i) {
        if (i >= count) break;
        float k = float(i);
        float phase = time * mix(0.0, 4.0, speed) + k * 1.3;
        float y = 0.5 + amplitude * 0.4 * sin(uv.x * mix(1.0, 30.0, frequency) + phase) * cos(phase * 0.3 + k);
        glow += 0.004 / max(abs(uv.y - y), 0.0005);
    }
    outputColor = vec4(vec3(line_r, line_g, line_b) * clamp(glow, 0.0, 1.5), 1.0);
}
