#version 150
// Brightness, contrast and saturation of the input; 0.5 leaves each as it is.

uniform sampler2D textura1;
uniform float brightness = 0.5;
uniform float contrast = 0.5;
uniform float saturation = 0.5;

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    vec4 c = texture(textura1, texCoordVarying);
    vec3 rgb = c.rgb + (brightness - 0.5) * 2.0;
    rgb = (rgb - 0.5) * (contrast * 2.0) + 0.5;
    float luma = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
    rgb = mix(vec3(luma), rgb, saturation * 2.0);
    outputColor = vec4(clamp(rgb, 0.0, 1.0), c.a);
}
