#version 150
// Moving stripes with adjustable angle, width and edge sharpness.

uniform vec2 resolution;
uniform float time; // @internal
uniform float frequency = 0.3;
uniform float angle = 0.125;
uniform float speed = 0.3;
uniform float sharpness = 0.8;
uniform float stripe_r = 1.0; // @color r stripe
uniform float stripe_g = 0.2; // @color g stripe
uniform float stripe_b = 0.4; // @color b stripe

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    float a = angle * 3.14159265;
    vec2 p = (texCoordVarying - 0.5) * vec2(aspect, 1.0);
    float x = dot(p, vec2(cos(a), sin(a))) * mix(2.0, 60.0, frequency) + time * mix(0.0, 8.0, speed);
    float wave = 0.5 + 0.5 * sin(x * 6.2831853);
    float edge = mix(0.5, 0.01, sharpness);
    float m = smoothstep(0.5 - edge, 0.5 + edge, wave);
    outputColor = vec4(vec3(stripe_r, stripe_g, stripe_b) * m, 1.0);
}
