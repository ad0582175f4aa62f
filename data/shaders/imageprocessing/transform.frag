#version 150
// Scales, moves and turns the input. Scales and offsets are 0..1 with 0.5
// neutral; scaleratio scales both axes at once.

uniform sampler2D textura1;
uniform vec2 resolution;
uniform float scalex = 0.5;
uniform float scaley = 0.5;
uniform float offsetx = 0.5;
uniform float offsety = 0.5;
uniform float rotacion = 0.0;
uniform float scaleratio = 1.0;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 scale = max(vec2(scalex, scaley) * 2.0 * scaleratio, vec2(0.01));
    vec2 p = texCoordVarying - vec2(offsetx, offsety);
    p.x *= aspect;
    float a = rotacion * 6.2831853;
    p = mat2(cos(a), -sin(a), sin(a), cos(a)) * p;
    p.x /= aspect;
    vec2 uv = p / scale + vec2(0.5);
    bool inside = all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)));
    outputColor = inside ? texture(textura1, uv) : vec4(0.0);
}
