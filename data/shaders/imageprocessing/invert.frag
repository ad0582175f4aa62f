#version 150
// Turns the colours of the input into their opposites; amount fades between
// the original and the negative.

uniform sampler2D textura1;
uniform float amount = 1.0;
uniform bool keep_alpha;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 c = texture(textura1, texCoordVarying);
    vec3 inverted = mix(c.rgb, 1.0 - c.rgb, amount);
    outputColor = vec4(inverted, keep_alpha ? c.a : 1.0);
}
