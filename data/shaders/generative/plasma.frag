#version 150
// Classic plasma: sums of moving sine waves, coloured by a cosine palette and
// tinted.

uniform vec2 resolution;
uniform float time; // @internal
uniform float speed = 0.4;
uniform float scale = 0.5;
uniform float tint_r = 1.0; // @color r tint
uniform float tint_g = 0.8; // @color g tint
uniform float tint_b = 1.0; // @color b tint

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = (texCoordVarying - 0.5) * vec2(aspect, 1.0) * mix(2.0, 14.0, scale);
    float t = time * mix(0.1, 3.0, speed);
    float v = sin(p.x + t);
    v += sin((p.y + t) * 0.5);
    v += sin((p.x + p.y + t) * 0.5);
    vec2 c = p + vec2(sin(t / 3.0), cos(t / 2.0)) * 3.0;
    v += sin(sqrt(dot(c, c) + 1.0) + t);
    v *= 0.5;
    vec3 colour = 0.5 + 0.5 * cos(3.14159 * v + vec3(0.0, 2.0, 4.0));
    outputColor = vec4(colour * vec3(tint_r, tint_g, tint_b), 1.0);
}
