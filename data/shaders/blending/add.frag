#version 150
// Adds the second input's light to the first.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform float amount = 0.7;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 a = texture(textura1, texCoordVarying);
    vec4 b = texture(textura2, texCoordVarying);
    outputColor = vec4(min(a.rgb + b.rgb * amount, 1.0), max(a.a, b.a * amount));
}
