#version 150
// Pulls the red and blue channels apart.

uniform sampler2D textura1;
uniform float amount = 0.2;
uniform float angle = 0.0;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float a = angle * 6.2831853;
    vec2 offset = vec2(cos(a), sin(a)) * amount * 0.03;
    vec4 centre = texture(textura1, texCoordVarying);
    float r = texture(textura1, texCoordVarying + offset).r;
    float b = texture(textura1, texCoordVarying - offset).b;
    outputColor = vec4(r, centre.g, b, centre.a);
}
