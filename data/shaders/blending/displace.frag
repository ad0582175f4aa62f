#version 150
// Moves the pixels of the first input by the colours of the second.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform float strength = 0.3;
uniform float direction = 0.0;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec2 shift = texture(textura2, texCoordVarying).rg - 0.5;
    float a = direction * 6.2831853;
    shift = mat2(cos(a), -sin(a), sin(a), cos(a)) * shift;
    outputColor = texture(textura1, texCoordVarying + shift * strength * 0.2);
}
