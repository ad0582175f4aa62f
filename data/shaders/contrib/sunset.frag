#version 150
// A sun sinking behind a striped horizon over a sky gradient.

uniform vec2 resolution;
uniform float time; // @internal
uniform float height = 0.5;
uniform float stripes = 0.4;
uniform float sun_r = 1.0; // @color r sun
uniform float sun_g = 0.8; // @color g sun
uniform float sun_b = 0.2; // @color b sun
uniform float sky_r = 0.5; // @color r sky
uniform float sky_g = 0.1; // @color g sky
uniform float sky_b = 0.45; // @color b sky

in vec2 texCoordVarying;
out vec4 outputColor;

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 uv = texCoordVarying;
    vec3 sky = mix(vec3(sky_r, sky_g, sky_b) * 0.3, vec3(sky_r, sky_g, sky_b), uv.y);
    vec2 centre = vec2(0.5, mix(0.75, 0.3, height));
    vec2 d = (uv - centre) * vec2(aspect, 1.0);
    float sun = 1.0 - smoothstep(0.25, 0.255, length(d));
    float band = step(0.5, fract((uv.y + time * 0.02) * mix(10.0, 60.0, stripes)));
    float below = smoothstep(centre.y, centre.y + 0.25, uv.y);
    sun *= mix(1.0, band, below);
    vec3 sunColour = mix(vec3(sun_r, sun_g, sun_b), vec3(sun_r, sun_g * 0.3, sun_b), uv.y * 1.5 - centre.y);
    outputColor = vec4(mix(sky, sunColour, sun), 1.0);
}
