#version 150
// Lays the second input over the first wherever the second is bright enough.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform float threshold = 0.3;
uniform float softness = 0.1;
uniform bool invert_key;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 base = texture(textura1, texCoordVarying);
    vec4 top = texture(textura2, texCoordVarying);
    float luma = dot(top.rgb, vec3(0.2126, 0.7152, 0.0722));
    float k = smoothstep(threshold, threshold + softness + 0.001, luma);
    if (invert_key) k = 1.0 - k;
    outputColor = mix(base, top, k * top.a);
}
