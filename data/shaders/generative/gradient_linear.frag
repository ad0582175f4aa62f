#version 150
// A straight gradient between two colours, turned by angle and slowly
// scrolled by speed.

uniform vec2 resolution;
uniform float time; // @internal
uniform float start_r = 0.05; // @color r start
uniform float start_g = 0.1; // @color g start
uniform float start_b = 0.4; // @color b start
uniform float end_r = 0.95; // @color r end
uniform float end_g = 0.55; // @color g end
uniform float end_b = 0.2; // @color b end
uniform float angle = 0.25;
uniform float speed = 0.0;
uniform bool repeat;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float a = angle * 6.2831853;
    vec2 dir = vec2(cos(a), sin(a));
    float t = dot(texCoordVarying - 0.5, dir) + 0.5 + time * speed * 0.5;
    t = repeat ? abs(fract(t * 0.5) * 2.0 - 1.0) : clamp(t, 0.0, 1.0);
    vec3 a0 = vec3(start_r, start_g, start_b);
    vec3 a1 = vec3(end_r, end_g, end_b);
    outputColor = vec4(mix(a0, a1, t), 1.0);
}
