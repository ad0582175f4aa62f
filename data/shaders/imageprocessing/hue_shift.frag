#version 150
// Turns the hue of the input around the colour wheel.

uniform sampler2D textura1;
uniform float time; // @internal
uniform float shift = 0.0;
uniform float cycle_speed = 0.0;

in vec2 texCoordVarying;
out vec4 outputColor;

vec3 rgb2hsv(vec3 c) {
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

vec3 hsv2rgb(vec3 c) {
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

void main() {
    vec4 c = texture(textura1, texCoordVarying);
    vec3 hsv = rgb2hsv(c.rgb);
    hsv.x = fract(hsv.x + shift + time * cycle_speed * 0.5);
    outputColor = vec4(hsv2rgb(hsv), c.a);
}
