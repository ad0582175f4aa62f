#version 150
// Slow warm blobs rising and sinking, like a lava lamp.

uniform vec2 resolution;
uniform float time; // @internal
uniform float speed = 0.3;
uniform float blobs = 0.5;
uniform float lava_r = 1.0; // @color r lava
uniform float lava_g = 0.35; // @color g lava
uniform float lava_b = 0.1; // @color b lava
uniform float liquid_r = 0.25; // @color r liquid
uniform float liquid_g = 0.0; // @color g liquid
uniform float liquid_b = 0.3; // @color b liquid

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = (texCoordVarying - 0.5) * vec2(aspect, 1.0);
    float t = time * mix(0.05, 1.0, speed);
    int count = int(mix(2.0, 8.0, blobs));
    float field = 0.0;
    for (int i = 0; i < 8; ++i) {
        if (i >= count) break;
        float k = float(i);
        vec2 c = vec2(0.3 * sin(k * 2.3 + t * 0.4), 0.45 * sin(k * 1.7 + t * (0.5 + 0.1 * k)));
        float r = 0.06 + 0.03 * sin(k * 3.1);
        field += r * r / max(dot(p - c, p - c), 1e-5);
    }
    float m = smoothstep(0.8, 1.2, field);
    outputColor = vec4(mix(vec3(liquid_r, liquid_g, liquid_b), vec3(lava_r, lava_g, lava_b), m), 1.0);
}
