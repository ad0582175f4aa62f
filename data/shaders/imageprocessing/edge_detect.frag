#version 150
// Outlines where the picture changes sharply (Sobel), in a colour of its own
// over a darkened copy of the input.

uniform sampler2D textura1;
uniform vec2 resolution;
uniform float strength = 0.5;
uniform float background = 0.0;
uniform float edge_r = 0.4; // @color r edge
uniform float edge_g = 1.0; // @color g edge
uniform float edge_b = 0.9; // @color b edge

in vec2 texCoordVarying;
out vec4 outputColor;

float luma(vec2 uv) {
    return dot(texture(textura1, uv).rgb, vec3(0.2126, 0.7152, 0.0722));
}

void main() {
    vec2 t = 1.0 / max(resolution, vec2(1.0));
    vec2 uv = texCoordVarying;
    float tl = luma(uv + t * vec2(-1.0, -1.0));
    float tc = luma(uv + t * vec2(0.0, -1.0));
    float tr = luma(uv + t * vec2(1.0, -1.0));
    float ml = luma(uv + t * vec2(-1.0, 0.0));
    float mr = luma(uv + t * vec2(1.0, 0.0));
    float bl = luma(uv + t * vec2(-1.0, 1.0));
    float bc = luma(uv + t * vec2(0.0, 1.0));
    float br = luma(uv + t * vec2(1.0, 1.0));
    float gx = -tl - 2.0 * ml - bl + tr + 2.0 * mr + br;
    float gy = -tl - 2.0 * tc - tr + bl + 2.0 * bc + br;
    float e = clamp(length(vec2(gx, gy)) * mix(0.5, 8.0, strength), 0.0, 1.0);
    vec3 base = texture(textura1, uv).rgb * background;
    outputColor = vec4(mix(base, vec3(edge_r, edge_g, edge_b), e), 1.0);
}
