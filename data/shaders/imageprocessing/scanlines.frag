#version 150
// Television lines rolling over the input.

uniform sampler2D textura1;
uniform vec2 resolution;
uniform float time; // @internal
uniform float lines = 0.4;
uniform float strength = 0.5;
uniform float roll = 0.2;
uniform float line_r = 0.0; // @color r line
uniform float line_g = 0.05; // @color g line
uniform float line_b = 0.0; // @color b line

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 c = texture(textura1, texCoordVarying);
    float count = mix(40.0, 600.0, lines);
    float wave = 0.5 + 0.5 * sin((texCoordVarying.y + time * roll * 0.2) * count * 3.14159265);
    float dark = wave * strength;
    outputColor = vec4(mix(c.rgb, vec3(line_r, line_g, line_b), dark), c.a);
}
