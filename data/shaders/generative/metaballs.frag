#version 150
// Five soft blobs drifting and merging.

uniform vec2 resolution;
uniform float time; // @internal
uniform float size = 0.4;
uniform float speed = 0.3;
uniform float blob_r = 0.2; // @color r blob
uniform float blob_g = 1.0; // @color g blob
uniform float blob_b = 0.6; // @color b blob

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = (texCoordVarying - 0.5) * vec2(aspect, 1.0);
    float t = time * mix(0.1, 2.0, speed);
    float field = 0.0;
    for (int i = 0; i < 5; ++i) {
        float k = float(i) + 1.0;
        vec2 centre = 0.35 * vec2(sin(t * 0.7 * k + k), cos(t * 0.5 * k + 2.0 * k));
        float r = mix(0.03, 0.2, size);
        field += r * r / max(dot(p - centre, p - centre), 1e-5);
    }
    float m = smoothstep(0.9, 1.1, field);
    float rim = smoothstep(0.6, 0.9, field) - m;
    outputColor = vec4(vec3(blob_r, blob_g, blob_b) * (m + 0.4 * rim), 1.0);
}
