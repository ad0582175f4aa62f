#version 150
// A turning spiral with a chosen number of arms.

uniform vec2 resolution;
uniform float time; // @internal
uniform float arms = 0.3;
uniform float twist = 0.5;
uniform float speed = 0.3;
uniform float arm_r = 1.0; // @color r arm
uniform float arm_g = 0.4; // @color g arm
uniform float arm_b = 0.1; // @color b arm

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = (texCoordVarying - 0.5) * vec2(aspect, 1.0);
    float r = length(p);
    float a = atan(p.y, p.x);
    float n = floor(mix(1.0, 12.0, arms));
    float v = sin(a * n + log(r + 0.001) * mix(-2.0, -20.0, twist) + time * mix(0.0, 6.0, speed));
    float m = smoothstep(0.0, 0.3, v) * smoothstep(0.0, 0.05, r);
    outputColor = vec4(vec3(arm_r, arm_g, arm_b) * m, 1.0);
}
