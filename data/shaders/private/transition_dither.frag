#version 150
// Dissolve through an ordered 4 x 4 dither: each pixel switches from textura1
// to textura2 once mixst passes its threshold, so the incoming picture appears
// as a growing screen of dots. At mixst 0 only textura1 shows, at 1 only
// textura2.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform vec2 resolution;
uniform float mixst = 0.5;

in vec2 texCoordVarying;
out vec4 outputColor;

float bayer4(vec2 pixel) {
    int x = int(mod(pixel.x, 4.0));
    int y = int(mod(pixel.y, 4.0));
    int index = x + y * 4;
    int table[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
    return (float(table[index]) + 0.5) / 16.0;
}

void main() {
    float t = clamp(mixst, 0.0, 1.0);
    float threshold = bayer4(floor(gl_FragCoord.xy / 2.0));
    vec4 from = texture(textura1, texCoordVarying);
    vec4 to = texture(textura2, texCoordVarying);
    outputColor = t > threshold ? to : from;
}
