#version 150
// Shows the first input where the mask (third input) is bright and the second
// where it is dark.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform sampler2D textura3;
uniform float feather = 0.2;
uniform bool invert_mask;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 a = texture(textura1, texCoordVarying);
    vec4 b = texture(textura2, texCoordVarying);
    float m = dot(texture(textura3, texCoordVarying).rgb, vec3(0.2126, 0.7152, 0.0722));
    m = smoothstep(0.5 - feather * 0.5 - 0.001, 0.5 + feather * 0.5 + 0.001, m);
    if (invert_mask) m = 1.0 - m;
    outputColor = mix(b, a, m);
}
