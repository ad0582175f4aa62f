#version 150
// Makes a key colour of the input transparent.

uniform sampler2D textura1;
uniform float key_r = 0.0; // @color r key
uniform float key_g = 1.0; // @color g key
uniform float key_b = 0.0; // @color b key
uniform float tolerance = 0.3;
uniform float softness = 0.1;

in vec2 texCoordVarying;
out vec4 outputColor;

vec2 chroma(vec3 c) {
    float y = dot(c, vec3(0.299, 0.587, 0.114));
    return vec2(c.b - y, c.r - y) * vec2(0.565, 0.713);
}

void main() {
    vec4 c = texture(textura1, texCoordVarying);
    float d = distance(chroma(c.rgb), chroma(vec3(key_r, key_g, key_b)));
    float alpha = smoothstep(tolerance * 0.5, tolerance * 0.5 + softness * 0.3 + 0.001, d);
    outputColor = vec4(c.rgb * alpha, c.a * alpha);
}
