#version 150
// Turns the colours of the input into their opposites; amount fades between
// the original and the negative, and mixr, mixg, mixb say how much of each
// channel is turned.

uniform sampler2D textura1;
uniform float amount = 1.0;
uniform float mixr = 1.0; // @color r
uniform float mixg = 1.0; // @color g
uniform float mixb = 1.0; // @color b
uniform bool keep_alpha;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 c = texture(textura1, texCoordVarying);
    vec3 inverted = mix(c.rgb, 1.0 - c.rgb, amount * vec3(mixr, mixg, mixb));
    outputColor = vec4(inverted, keep_alpha ? c.a : 1.0);
}
