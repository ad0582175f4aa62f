#version 150
// A wandering dot that leaves fading trails: each frame draws over the box's
// own previous picture (feedback), slightly darkened.

uniform vec2 resolution;
uniform float time; // @internal
uniform sampler2D feedback; // @internal
uniform float speed = 0.4;
uniform float decay = 0.9;
uniform float size = 0.3;
uniform float dot_r = 1.0; // @color r dot
uniform float dot_g = 0.3; // @color g dot
uniform float dot_b = 0.9; // @color b dot

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    float t = time * mix(0.2, 4.0, speed);
    vec2 centre = vec2(0.5) + vec2(0.35 * sin(t * 1.3), 0.35 * sin(t * 1.7 + 1.0));
    vec2 d = (texCoordVarying - centre) * vec2(aspect, 1.0);
    float spot = 1.0 - smoothstep(0.0, mix(0.01, 0.08, size), length(d));
    vec3 previous = texture(feedback, texCoordVarying).rgb * mix(0.8, 0.995, decay);
    outputColor = vec4(max(previous, vec3(dot_r, dot_g, dot_b) * spot), 1.0);
}
