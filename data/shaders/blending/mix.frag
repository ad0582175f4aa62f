#version 150
// Crossfade between two inputs.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform float amount = 0.5;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    outputColor = mix(texture(textura1, texCoordVarying), texture(textura2, texCoordVarying), amount);
}
