#version 150
// Leaves an echo of the moving input: the box's previous picture (feedback),
// slightly zoomed and faded, shows under the new one.

uniform sampler2D textura1;
uniform sampler2D feedback; // @internal
uniform float decay = 0.8;
uniform float zoom = 0.5;
uniform float mix_in = 0.5;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 current = texture(textura1, texCoordVarying);
    vec2 uv = (texCoordVarying - 0.5) * mix(1.02, 0.96, zoom) + 0.5;
    vec4 previous = texture(feedback, uv) * mix(0.5, 0.99, decay);
    outputColor = max(previous, current * mix(0.3, 1.0, mix_in));
}
