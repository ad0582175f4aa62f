#version 150
// Darkens the corners towards a colour.

uniform sampler2D textura1;
uniform vec2 resolution;
uniform float radius = 0.6;
uniform float softness = 0.5;
uniform float shade_r = 0.0; // @color r shade
uniform float shade_g = 0.0; // @color g shade
uniform float shade_b = 0.0; // @color b shade

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = (texCoordVarying - 0.5) * vec2(aspect, 1.0);
    vec4 c = texture(textura1, texCoordVarying);
    float r = mix(0.2, 1.0, radius);
    float t = smoothstep(r * (1.0 - softness) - 0.001, r, length(p));
    outputColor = vec4(mix(c.rgb, vec3(shade_r, shade_g, shade_b), t), c.a);
}
