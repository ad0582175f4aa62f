#version 150
// Bright parts of the input bleed light around them.

uniform sampler2D textura1;
uniform vec2 resolution;
uniform float threshold = 0.6;
uniform float intensity = 0.5;
uniform float spread = 0.4;
uniform float glow_r = 1.0; // @color r glow
uniform float glow_g = 0.9; // @color g glow
uniform float glow_b = 0.8; // @color b glow

in vec2 texCoordVarying;
out vec4 outputColor;

vec3 bright(vec2 uv) {
    vec3 c = texture(textura1, uv).rgb;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    return c * smoothstep(threshold, threshold + 0.1, luma);
}

void main() {
    vec2 texel = 1.0 / max(resolution, vec2(1.0));
    float step_ = mix(1.0, 8.0, spread);
    vec3 sum = vec3(0.0);
    float weights = 0.0;
    for (int j = -3; j <= 3; ++j) {
        for (int i = -3; i <= 3; ++i) {
            vec2 o = vec2(float(i), float(j));
            float w = exp(-dot(o, o) / 8.0);
            sum += bright(texCoordVarying + o * texel * step_) * w;
            weights += w;
        }
    }
    vec4 c = texture(textura1, texCoordVarying);
    vec3 halo = sum / weights * vec3(glow_r, glow_g, glow_b) * mix(0.0, 4.0, intensity);
    outputColor = vec4(c.rgb + halo, c.a);
}
