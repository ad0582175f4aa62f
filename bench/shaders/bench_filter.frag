#version 150
// Benchmark filter: a five-tap blur of its input with a slow colour rotation.

uniform sampler2D textura1;
uniform vec2 resolution; // @internal
uniform float amount = 0.5;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec2 uv = texCoordVarying;
    vec2 px = 1.0 / max(resolution, vec2(1.0));
    vec4 c = texture(textura1, uv) * 0.4;
    c += texture(textura1, uv + vec2(px.x, 0.0)) * 0.15;
    c += texture(textura1, uv - vec2(px.x, 0.0)) * 0.15;
    c += texture(textura1, uv + vec2(0.0, px.y)) * 0.15;
    c += texture(textura1, uv - vec2(0.0, px.y)) * 0.15;
    outputColor = vec4(mix(c.rgb, c.gbr, amount * 0.1), c.a);
}
