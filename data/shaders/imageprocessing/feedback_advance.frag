#version 150
// Feeds the input back into itself with a slow zoom, turn and colour drift,
// so that trails build up behind moving shapes; freeze holds the trail.

uniform sampler2D textura1;
uniform vec2 resolution;
uniform float time; // @internal
uniform float trail = 0.6;
uniform float zoom_drift = 0.5;
uniform float turn_drift = 0.5;
uniform float hue_drift = 0.2;
uniform float decay = 0.3;
uniform bool freeze;

in vec2 texCoordVarying;
out vec4 outputColor;

vec3 hueTurn(vec3 c, float a) {
    const vec3 k = vec3(0.57735);
    float ca = cos(a);
    return c * ca + cross(k, c) * sin(a) + k * dot(k, c) * (1.0 - ca);
}

void main() {
    vec2 centre = vec2(0.5);
    float zoom = 1.0 + (zoom_drift - 0.5) * 0.2;
    float a = (turn_drift - 0.5) * 0.4;
    vec2 p = (texCoordVarying - centre) / zoom;
    p = mat2(cos(a), -sin(a), sin(a), cos(a)) * p + centre;
    vec4 now = texture(textura1, texCoordVarying);
    vec4 echo = texture(textura1, p);
    echo.rgb = hueTurn(echo.rgb, hue_drift * 6.2831853 * 0.1);
    float keep = freeze ? 1.0 : trail * (1.0 - decay * 0.5);
    outputColor = max(now, echo * keep);
}
