#version 150
// Mixes the two inputs channel by channel: each of mix_r, mix_g and mix_b is
// how much of the second input that colour channel takes.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform float mix_r = 0.5; // @color r
uniform float mix_g = 0.5; // @color g
uniform float mix_b = 0.5; // @color b

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 a = texture(textura1, texCoordVarying);
    vec4 b = texture(textura2, texCoordVarying);
    vec3 k = vec3(mix_r, mix_g, mix_b);
    outputColor = vec4(mix(a.rgb, b.rgb, k), max(a.a, b.a));
}
