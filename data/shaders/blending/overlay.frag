#version 150
// Overlay blend: the second input raises the contrast of the first.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform float amount = 1.0;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 a = texture(textura1, texCoordVarying);
    vec4 b = texture(textura2, texCoordVarying);
    vec3 low = 2.0 * a.rgb * b.rgb;
    vec3 high = 1.0 - 2.0 * (1.0 - a.rgb) * (1.0 - b.rgb);
    vec3 o = mix(low, high, step(0.5, a.rgb));
    outputColor = vec4(mix(a.rgb, o, amount), a.a);
}
