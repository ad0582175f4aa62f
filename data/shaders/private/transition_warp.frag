#version 150
// Swirl transition: both pictures are twisted around the centre, most strongly
// halfway, while the outgoing one fades into the incoming one. At mixst 0 the
// output is textura1 untouched, at 1 textura2 untouched.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform vec2 resolution;
uniform float mixst = 0.5;

in vec2 texCoordVarying;
out vec4 outputColor;

const float PI = 3.14159265;

void main() {
    float t = clamp(mixst, 0.0, 1.0);
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 c = texCoordVarying - 0.5;
    c.x *= aspect;
    float strength = sin(t * PI);
    float r = length(c);
    float angle = strength * 3.0 * max(0.0, 1.0 - r * 1.4);
    float s = sin(angle);
    float co = cos(angle);
    vec2 w = mat2(co, -s, s, co) * c * (1.0 - 0.25 * strength);
    w.x /= aspect;
    vec2 uv = w + 0.5;
    vec4 from = texture(textura1, uv);
    vec4 to = texture(textura2, uv);
    outputColor = mix(from, to, smoothstep(0.2, 0.8, t));
}
