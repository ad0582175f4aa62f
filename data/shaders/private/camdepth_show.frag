#version 150
// The grey depth picture shown through a heat ramp: far dark, through violet,
// red and yellow, to near white. Brightness grows with nearness all the way.

uniform sampler2D profundidad;
uniform vec2 resolution;

in vec2 texCoordVarying;
out vec4 outputColor;

vec3 heat(float d) {
    const vec3 far = vec3(0.0, 0.0, 0.0);
    const vec3 violet = vec3(0.35, 0.05, 0.5);
    const vec3 red = vec3(0.85, 0.15, 0.15);
    const vec3 yellow = vec3(1.0, 0.75, 0.1);
    const vec3 near = vec3(1.0, 1.0, 1.0);
    if (d < 0.25) return mix(far, violet, d / 0.25);
    if (d < 0.5) return mix(violet, red, (d - 0.25) / 0.25);
    if (d < 0.75) return mix(red, yellow, (d - 0.5) / 0.25);
    return mix(yellow, near, (d - 0.75) / 0.25);
}

void main() {
    float d = clamp(texture(profundidad, texCoordVarying).r, 0.0, 1.0);
    outputColor = vec4(heat(d), 1.0);
}
