#version 150
// Pushes the bright parts of the input outwards from a centre, in a number of
// stacked copies, as if the picture were extruded towards the viewer.

uniform sampler2D textura1;
uniform float depth = 0.3;
uniform float layers = 0.5;
uniform float centre_x = 0.5;
uniform float centre_y = 0.5;
uniform float threshold = 0.2;
// How much each copy dims towards the back, and how bright the copies glow.
uniform float fade = 0.6;
uniform float glow = 0.0;
// Turns the copies around the centre, and leans them sideways and up.
uniform float twist = 0.5;
uniform float lean_x = 0.5;
uniform float lean_y = 0.5;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec2 centre = vec2(centre_x, centre_y);
    int count = 2 + int(layers * 14.0);
    float angle = (twist - 0.5) * 0.4;
    vec2 lean = (vec2(lean_x, lean_y) - 0.5) * 0.2;
    vec4 result = texture(textura1, texCoordVarying);
    for (int i = 1; i <= 16; ++i) {
        if (i > count) break;
        float t = float(i) / float(count);
        float a = angle * t;
        mat2 turn = mat2(cos(a), sin(a), -sin(a), cos(a));
        vec2 uv = centre + turn * (texCoordVarying - centre) / (1.0 + depth * t) - lean * t;
        vec4 c = texture(textura1, uv);
        float lum = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        if (lum > threshold) result = max(result, c * (1.0 - t * fade) * (1.0 + glow));
    }
    outputColor = result;
}
