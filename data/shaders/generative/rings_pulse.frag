#version 150
// Concentric rings travelling outwards, pulsing on the beat.

uniform vec2 resolution;
uniform float time; // @internal
uniform float bpm; // @internal
uniform float rings = 0.4;
uniform float speed = 0.3;
uniform float thickness = 0.3;
uniform float beat_pulse = 0.5;
uniform float ring_r = 0.2; // @color r ring
uniform float ring_g = 0.9; // @color g ring
uniform float ring_b = 1.0; // @color b ring

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = (texCoordVarying - 0.5) * vec2(aspect, 1.0);
    float r = length(p);
    float beat = fract(time * max(bpm, 1.0) / 60.0);
    float pulse = 1.0 - beat_pulse * beat;
    float x = r * mix(3.0, 40.0, rings) - time * mix(0.0, 6.0, speed);
    float w = mix(0.05, 0.8, thickness);
    float ring = 1.0 - smoothstep(w, w + 0.05, abs(fract(x) - 0.5) * 2.0);
    outputColor = vec4(vec3(ring_r, ring_g, ring_b) * ring * pulse, 1.0);
}
