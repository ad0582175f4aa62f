#version 150
// Maps the brightness of the input onto two colours.

uniform sampler2D textura1;
uniform float shadow_r = 0.1; // @color r shadow
uniform float shadow_g = 0.0; // @color g shadow
uniform float shadow_b = 0.35; // @color b shadow
uniform float highlight_r = 1.0; // @color r highlight
uniform float highlight_g = 0.75; // @color g highlight
uniform float highlight_b = 0.3; // @color b highlight
uniform float contrast = 0.5;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 c = texture(textura1, texCoordVarying);
    float luma = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    luma = clamp((luma - 0.5) * (contrast * 2.0 + 0.2) + 0.5, 0.0, 1.0);
    vec3 a = vec3(shadow_r, shadow_g, shadow_b);
    vec3 b = vec3(highlight_r, highlight_g, highlight_b);
    outputColor = vec4(mix(a, b, luma), c.a);
}
