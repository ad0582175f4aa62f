#version 150
// Folds the input into mirrored wedges around the centre.

uniform sampler2D textura1;
uniform vec2 resolution;
uniform float time; // @internal
uniform float segments = 0.3;
uniform float rotation = 0.0;
uniform float spin = 0.1;
uniform float zoom = 0.5;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = (texCoordVarying - 0.5) * vec2(aspect, 1.0);
    float n = floor(mix(2.0, 16.0, segments));
    float wedge = 3.14159265 / n;
    float a = atan(p.y, p.x) + rotation * 6.2831853 + time * spin;
    a = mod(a, 2.0 * wedge);
    a = abs(a - wedge);
    float r = length(p) * mix(0.4, 2.0, zoom);
    vec2 q = vec2(cos(a), sin(a)) * r;
    q.x /= aspect;
    outputColor = texture(textura1, fract(q + 0.5));
}
