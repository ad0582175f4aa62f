#version 150
// A regular polygon, turning, with a soft edge.

uniform vec2 resolution;
uniform float time; // @internal
uniform float sides = 0.2;
uniform float size = 0.5;
uniform float spin = 0.2;
uniform float edge = 0.1;
uniform float fill_r = 1.0; // @color r fill
uniform float fill_g = 1.0; // @color g fill
uniform float fill_b = 0.2; // @color b fill
uniform bool outline;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = (texCoordVarying - 0.5) * vec2(aspect, 1.0);
    float n = floor(mix(3.0, 12.0, sides));
    float a = atan(p.y, p.x) + time * mix(-3.0, 3.0, spin);
    float segment = 6.2831853 / n;
    float d = cos(floor(0.5 + a / segment) * segment - a) * length(p);
    float r = mix(0.05, 0.48, size);
    float soft = mix(0.002, 0.1, edge);
    float inside = 1.0 - smoothstep(r - soft, r, d);
    if (outline) inside *= smoothstep(r - soft - 0.03, r - 0.03, d);
    outputColor = vec4(vec3(fill_r, fill_g, fill_b) * inside, inside);
}
