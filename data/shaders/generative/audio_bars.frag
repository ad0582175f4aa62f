#version 150
// Sixteen bars standing on the audio spectrum; a slow pattern stands in while
// no audio is coming in.

uniform vec2 resolution;
uniform float time; // @internal
uniform vec4 audio_spectrum0;
uniform vec4 audio_spectrum1;
uniform vec4 audio_spectrum2;
uniform vec4 audio_spectrum3;
uniform float gain = 0.5;
uniform float gap = 0.2;
uniform float bar_r = 1.0; // @color r bar
uniform float bar_g = 0.3; // @color g bar
uniform float bar_b = 0.6; // @color b bar

in vec2 texCoordVarying;
out vec4 outputColor;

float band(int i) {
    vec4 v = i < 4 ? audio_spectrum0 : (i < 8 ? audio_spectrum1 : (i < 12 ? audio_spectrum2 : audio_spectrum3));
    int k = i - (i / 4) * 4;
    return k == 0 ? v.x : (k == 1 ? v.y : (k == 2 ? v.z : v.w));
}

void main() {
    vec2 uv = texCoordVarying;
    int index = int(clamp(floor(uv.x * 16.0), 0.0, 15.0));
    float total = dot(audio_spectrum0 + audio_spectrum1 + audio_spectrum2 + audio_spectrum3, vec4(1.0));
    float idle = 0.15 + 0.1 * sin(time * 2.0 + float(index) * 0.7);
    float level = total > 0.0 ? band(index) * mix(0.5, 4.0, gain) : idle;
    float x = fract(uv.x * 16.0);
    float inBar = step(gap * 0.5, x) * step(x, 1.0 - gap * 0.5);
    float height = 1.0 - uv.y;
    float lit = inBar * step(height, clamp(level, 0.0, 1.0));
    outputColor = vec4(vec3(bar_r, bar_g, bar_b) * lit * (0.6 + 0.4 * height), 1.0);
}
