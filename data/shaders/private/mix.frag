#version 150
// Crossfade: textura1 while mixst is 0, textura2 once it reaches 1.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform vec2 resolution;
uniform float mixst = 0.5;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 from = texture(textura1, texCoordVarying);
    vec4 to = texture(textura2, texCoordVarying);
    outputColor = mix(from, to, clamp(mixst, 0.0, 1.0));
}
