#version 150
// A round gradient from an inner to an outer colour around a centre that the
// mouse can move.

uniform vec2 resolution;
uniform vec4 mouse;
uniform float inner_r = 1.0; // @color r inner
uniform float inner_g = 0.85; // @color g inner
uniform float inner_b = 0.4; // @color b inner
uniform float outer_r = 0.1; // @color r outer
uniform float outer_g = 0.0; // @color g outer
uniform float outer_b = 0.2; // @color b outer
uniform float radius = 0.5;
uniform float softness = 0.6;
uniform bool follow_mouse;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 centre = follow_mouse ? mouse.xy : vec2(0.5);
    vec2 d = texCoordVarying - centre;
    d.x *= aspect;
    float r = max(radius, 0.001);
    float t = smoothstep(r * (1.0 - softness) - 0.001, r, length(d));
    outputColor = vec4(mix(vec3(inner_r, inner_g, inner_b), vec3(outer_r, outer_g, outer_b), t), 1.0);
}
