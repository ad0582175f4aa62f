#version 150
// A soft blur of the input (9 x 9 samples, weighted).

uniform sampler2D textura1;
uniform vec2 resolution;
uniform float radius = 0.3;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec2 texel = 1.0 / max(resolution, vec2(1.0));
    float spread = mix(0.0, 4.0, radius);
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int j = -4; j <= 4; ++j) {
        for (int i = -4; i <= 4; ++i) {
            vec2 o = vec2(float(i), float(j));
            float w = exp(-dot(o, o) / 18.0);
            sum += texture(textura1, texCoordVarying + o * texel * spread) * w;
            weights += w;
        }
    }
    outputColor = sum / weights;
}
