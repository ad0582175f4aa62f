#version 150
// One flat colour over the whole picture.

uniform float red = 0.9; // @color r fill
uniform float green = 0.3; // @color g fill
uniform float blue = 0.5; // @color b fill
uniform float alpha = 1.0;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    outputColor = vec4(red, green, blue, alpha);
}
