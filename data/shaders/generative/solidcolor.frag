#version 150
// One flat colour, with a second value that fades it towards black.

uniform float r = 0.2; // @color r
uniform float g = 0.6; // @color g
uniform float b = 0.9; // @color b
uniform float mivariable = 1.0;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    outputColor = vec4(vec3(r, g, b) * mivariable, 1.0);
}
