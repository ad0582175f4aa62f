#version 150
// Rainbow rings rippling from the centre, brightened on the audio beat.

uniform vec2 resolution;
uniform float time; // @internal
uniform vec4 audio_bands;
uniform float rings = 0.4;
uniform float speed = 0.3;
uniform float saturation = 0.8;
uniform float tint_r = 1.0; // @color r tint
uniform float tint_g = 1.0; // @color g tint
uniform float tint_b = 1.0; // @color b tint

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = (texCoordVarying - 0.5) * vec2(aspect, 1.0);
    float r = length(p);
    float hue = r * mix(1.0, 12.0, rings) - time * mix(0.0, 2.0, speed);
    vec3 rainbow = 0.5 + 0.5 * cos(6.2831853 * (hue + vec3(0.0, 0.33, 0.67)));
    rainbow = mix(vec3(dot(rainbow, vec3(0.333))), rainbow, saturation);
    float boost = 1.0 + audio_bands.x;
    outputColor = vec4(rainbow * vec3(tint_r, tint_g, tint_b) * boost, 1.0);
}
