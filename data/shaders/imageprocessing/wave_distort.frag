#version 150
// Ripples the input like a flag.

uniform sampler2D textura1;
uniform float time; // @internal
uniform float amplitude = 0.3;
uniform float frequency = 0.3;
uniform float speed = 0.4;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec2 uv = texCoordVarying;
    float f = mix(2.0, 40.0, frequency);
    float t = time * mix(0.0, 6.0, speed);
    uv.x += sin(uv.y * f + t) * amplitude * 0.05;
    uv.y += cos(uv.x * f * 0.7 + t * 1.3) * amplitude * 0.05;
    outputColor = texture(textura1, uv);
}
