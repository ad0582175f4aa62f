#version 150
// Blends the second input over the first where the first lies far from a
// reference colour; umbral is the distance at which the blend starts.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform float chromared = 0.0; // @color r
uniform float chromagreen = 1.0; // @color g
uniform float chromablue = 0.0; // @color b
uniform float umbral = 0.3;
uniform float suavidad = 0.1;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 a = texture(textura1, texCoordVarying);
    vec4 b = texture(textura2, texCoordVarying);
    float d = distance(a.rgb, vec3(chromared, chromagreen, chromablue));
    float k = smoothstep(umbral, umbral + max(suavidad, 0.001), d);
    outputColor = mix(a, b, k);
}
