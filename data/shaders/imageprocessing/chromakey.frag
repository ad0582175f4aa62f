#version 150
// Makes the parts of the input near a key colour transparent.

uniform sampler2D textura1;
uniform float chroma_red = 0.0; // @color r
uniform float chroma_green = 1.0; // @color g
uniform float chroma_blue = 0.0; // @color b
uniform float threshold = 0.35;
uniform float softness = 0.1;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 c = texture(textura1, texCoordVarying);
    float d = distance(c.rgb, vec3(chroma_red, chroma_green, chroma_blue));
    float alpha = smoothstep(threshold, threshold + max(softness, 0.001), d);
    outputColor = vec4(c.rgb, c.a * alpha);
}
