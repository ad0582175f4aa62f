#version 150
// Crisper details (unsharp mask).

uniform sampler2D textura1;
uniform vec2 resolution;
uniform float amount = 0.4;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec2 t = 1.0 / max(resolution, vec2(1.0));
    vec4 c = texture(textura1, texCoordVarying);
    vec4 around = texture(textura1, texCoordVarying + vec2(t.x, 0.0)) + texture(textura1, texCoordVarying - vec2(t.x, 0.0)) +
                  texture(textura1, texCoordVarying + vec2(0.0, t.y)) + texture(textura1, texCoordVarying - vec2(0.0, t.y));
    vec3 sharp = c.rgb + (c.rgb - around.rgb * 0.25) * amount * 4.0;
    outputColor = vec4(clamp(sharp, 0.0, 1.0), c.a);
}
