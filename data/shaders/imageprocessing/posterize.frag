#version 150
// Reduces every channel to a few levels.

uniform sampler2D textura1;
uniform float levels = 0.2;
uniform float gamma = 0.5;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 c = texture(textura1, texCoordVarying);
    float n = floor(mix(2.0, 16.0, levels));
    float g = mix(0.4, 2.5, gamma);
    vec3 v = pow(c.rgb, vec3(g));
    v = floor(v * n + 0.5) / n;
    outputColor = vec4(pow(v, vec3(1.0 / g)), c.a);
}
