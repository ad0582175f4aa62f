#version 150
// Scales and turns the input around a centre; the picture repeats or stays
// transparent outside.

uniform sampler2D textura1;
uniform vec2 resolution;
uniform float time; // @internal
uniform float scale_ratio = 1.0;
uniform float rotation = 0.0;
uniform float spin = 0.0;
uniform float centre_x = 0.5;
uniform float centre_y = 0.5;
uniform bool tile;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 centre = vec2(centre_x, centre_y);
    vec2 p = (texCoordVarying - centre) * vec2(aspect, 1.0);
    float a = rotation * 6.2831853 + time * spin * 2.0;
    p = mat2(cos(a), -sin(a), sin(a), cos(a)) * p / max(scale_ratio, 0.01);
    p.x /= aspect;
    vec2 uv = p + centre;
    bool inside = all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)));
    outputColor = tile ? texture(textura1, fract(uv)) : (inside ? texture(textura1, uv) : vec4(0.0));
}
