#version 150
// Motion picture: where the input (textura1) differs from its previous frame
// (textura2) by more than the limit, the pixel lights up, amplified by force;
// with origcolor the moving parts keep their own colours instead of white.

uniform sampler2D textura1;
uniform sampler2D textura2;
uniform float limit = 0.5;
uniform float force = 0.5;
uniform float origcolor = 0.0;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 current = texture(textura1, texCoordVarying);
    vec4 previous = texture(textura2, texCoordVarying);
    float difference = length(current.rgb - previous.rgb) / sqrt(3.0);
    float threshold = limit * 0.5;
    float motion = clamp((difference - threshold) * (1.0 + force * 30.0), 0.0, 1.0);
    vec3 colour = origcolor > 0.5 ? current.rgb * motion : vec3(motion);
    outputColor = vec4(colour, 1.0);
}
