#version 150
// A glow that follows the pointer over the window.

uniform vec2 resolution;
uniform vec2 window_mouse;
uniform float radius = 0.3;
uniform float intensity = 0.6;
uniform float glow_r = 1.0; // @color r glow
uniform float glow_g = 0.6; // @color g glow
uniform float glow_b = 0.2; // @color b glow

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 d = (texCoordVarying - window_mouse) * vec2(aspect, 1.0);
    float r = mix(0.02, 0.6, radius);
    float g = exp(-dot(d, d) / (r * r)) * mix(0.2, 2.0, intensity);
    outputColor = vec4(vec3(glow_r, glow_g, glow_b) * g, 1.0);
}
