#version 150
// Displaces random blocks of the input and splits their colours, in bursts.

uniform sampler2D textura1;
uniform vec2 resolution;
uniform float time; // @internal
uniform float amount = 0.4;
uniform float block_size = 0.3;
uniform float rate = 0.5;
uniform float flash_r = 0.0; // @color r flash
uniform float flash_g = 1.0; // @color g flash
uniform float flash_b = 0.8; // @color b flash

in vec2 texCoordVarying;
out vec4 outputColor;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void main() {
    vec2 uv = texCoordVarying;
    float epoch = floor(time * mix(1.0, 20.0, rate));
    vec2 blocks = vec2(mix(4.0, 32.0, block_size), mix(8.0, 64.0, block_size));
    vec2 id = floor(uv * blocks);
    float h = hash(id + epoch);
    float burst = step(1.0 - amount * 0.5, h);
    vec2 shift = vec2((hash(id.yx + epoch) - 0.5) * 0.2, 0.0) * burst;
    vec4 c = texture(textura1, uv + shift);
    float r = texture(textura1, uv + shift + vec2(0.01, 0.0) * burst).r;
    float flash = burst * step(0.97, h);
    vec3 rgb = mix(vec3(r, c.g, c.b), vec3(flash_r, flash_g, flash_b), flash);
    outputColor = vec4(rgb, c.a);
}
