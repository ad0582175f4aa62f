#version 150
// Printed-dot look: the darker the input, the bigger the ink dot.

uniform sampler2D textura1;
uniform vec2 resolution;
uniform float dot_size = 0.3;
uniform float angle = 0.125;
uniform float ink_r = 0.05; // @color r ink
uniform float ink_g = 0.05; // @color g ink
uniform float ink_b = 0.1; // @color b ink
uniform float paper_r = 0.95; // @color r paper
uniform float paper_g = 0.92; // @color g paper
uniform float paper_b = 0.85; // @color b paper

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float cell = mix(4.0, 40.0, dot_size);
    float a = angle * 3.14159265;
    mat2 rot = mat2(cos(a), -sin(a), sin(a), cos(a));
    vec2 pixel = rot * (texCoordVarying * resolution);
    vec2 centre = (floor(pixel / cell) + 0.5) * cell;
    vec2 sampleUv = (transpose(rot) * centre) / max(resolution, vec2(1.0));
    float luma = dot(texture(textura1, sampleUv).rgb, vec3(0.2126, 0.7152, 0.0722));
    float r = sqrt(1.0 - luma) * cell * 0.7;
    float ink = 1.0 - smoothstep(r - 1.0, r + 1.0, length(pixel - centre));
    outputColor = vec4(mix(vec3(paper_r, paper_g, paper_b), vec3(ink_r, ink_g, ink_b), ink), 1.0);
}
