#version 150
// Two-colour picture: pixels brighter than the level take the light colour,
// the others the dark one.

uniform sampler2D textura1;
uniform float level = 0.5;
uniform float softness = 0.05;
uniform float dark_r = 0.0; // @color r dark
uniform float dark_g = 0.0; // @color g dark
uniform float dark_b = 0.0; // @color b dark
uniform float light_r = 1.0; // @color r light
uniform float light_g = 1.0; // @color g light
uniform float light_b = 1.0; // @color b light

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 c = texture(textura1, texCoordVarying);
    float luma = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    float s = max(softness * 0.5, 0.001);
    float t = smoothstep(level - s, level + s, luma);
    outputColor = vec4(mix(vec3(dark_r, dark_g, dark_b), vec3(light_r, light_g, light_b), t), c.a);
}
