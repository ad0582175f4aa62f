#version 150
// A straight wipe from the first input to the second with a coloured edge.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform float progress = 0.5;
uniform float angle = 0.0;
uniform float softness = 0.05;
uniform float edge_r = 1.0; // @color r edge
uniform float edge_g = 1.0; // @color g edge
uniform float edge_b = 1.0; // @color b edge
uniform float edge_width = 0.2;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float a = angle * 6.2831853;
    vec2 dir = vec2(cos(a), sin(a));
    float d = dot(texCoordVarying - 0.5, dir) + 0.5;
    float reach = progress * 1.5 - 0.25;
    float s = softness * 0.2 + 0.001;
    float k = 1.0 - smoothstep(reach - s, reach + s, d);
    vec4 c = mix(texture(textura1, texCoordVarying), texture(textura2, texCoordVarying), k);
    float edge = (1.0 - smoothstep(0.0, edge_width * 0.02 + 0.0005, abs(d - reach))) * step(0.001, edge_width);
    outputColor = vec4(mix(c.rgb, vec3(edge_r, edge_g, edge_b), edge), max(c.a, edge));
}
