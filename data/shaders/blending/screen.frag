#version 150
// Lightens the first input by the second (screen blend).

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform float amount = 1.0;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 a = texture(textura1, texCoordVarying);
    vec4 b = texture(textura2, texCoordVarying);
    vec3 screened = 1.0 - (1.0 - a.rgb) * (1.0 - b.rgb);
    outputColor = vec4(mix(a.rgb, screened, amount), max(a.a, b.a));
}
