#version 150
// Big square pixels.

uniform sampler2D textura1;
uniform vec2 resolution;
uniform float size = 0.2;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float cell = max(floor(mix(1.0, 80.0, size * size)), 1.0);
    vec2 pixel = floor(texCoordVarying * resolution / cell) * cell + cell * 0.5;
    outputColor = texture(textura1, pixel / max(resolution, vec2(1.0)));
}
