#version 150
// The absolute difference of two inputs, coloured.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform float gain = 0.5;
uniform float tint_r = 1.0; // @color r tint
uniform float tint_g = 1.0; // @color g tint
uniform float tint_b = 1.0; // @color b tint

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 a = texture(textura1, texCoordVarying);
    vec4 b = texture(textura2, texCoordVarying);
    vec3 d = abs(a.rgb - b.rgb) * mix(0.5, 4.0, gain);
    outputColor = vec4(clamp(d, 0.0, 1.0) * vec3(tint_r, tint_g, tint_b), 1.0);
}
