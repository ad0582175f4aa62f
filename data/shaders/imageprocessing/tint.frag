#version 150
// Multiplies the input by a colour.

uniform sampler2D textura1;
uniform float tint_r = 1.0; // @color r tint
uniform float tint_g = 0.6; // @color g tint
uniform float tint_b = 0.3; // @color b tint
uniform float amount = 1.0;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 c = texture(textura1, texCoordVarying);
    vec3 tinted = c.rgb * vec3(tint_r, tint_g, tint_b);
    outputColor = vec4(mix(c.rgb, tinted, amount), c.a);
}
