#version 150
// Motion energy of the camera picture at a quarter of the box size. Green
// keeps a decaying trace of how much each place moved (parallax: near things
// move more across the picture); red holds this frame's brightness, which the
// next frame compares against.

uniform sampler2D camara;
uniform sampler2D anterior;
uniform vec2 resolution;
uniform float espejo = 1.0;
uniform float retencion = 0.9;
uniform float ganancia = 15.0;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec2 uv = texCoordVarying;
    if (espejo > 0.5) uv.x = 1.0 - uv.x;
    vec2 texel = 1.0 / max(resolution, vec2(1.0));
    // A small box blur keeps sensor noise from counting as movement.
    float luma = 0.0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            luma += dot(texture(camara, uv + vec2(dx, dy) * texel).rgb, vec3(0.299, 0.587, 0.114));
        }
    }
    luma /= 9.0;
    vec4 previous = texture(anterior, texCoordVarying);
    float moved = clamp(abs(luma - previous.r) * ganancia, 0.0, 1.0);
    float energy = max(moved, previous.g * retencion);
    outputColor = vec4(luma, energy, 0.0, 1.0);
}
