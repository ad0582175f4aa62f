#version 150
// Darkens the first input by the second.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform float amount = 1.0;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 a = texture(textura1, texCoordVarying);
    vec4 b = texture(textura2, texCoordVarying);
    outputColor = vec4(mix(a.rgb, a.rgb * b.rgb, amount), a.a);
}
