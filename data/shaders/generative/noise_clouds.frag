#version 150
// Drifting clouds from layered value noise, between a sky and a cloud colour.

uniform vec2 resolution;
uniform float time; // @internal
uniform float scale = 0.4;
uniform float speed = 0.2;
uniform float cover = 0.5;
uniform float sky_r = 0.15; // @color r sky
uniform float sky_g = 0.35; // @color g sky
uniform float sky_b = 0.75; // @color b sky
uniform float cloud_r = 1.0; // @color r cloud
uniform float cloud_g = 1.0; // @color g cloud
uniform float cloud_b = 1.0; // @color b cloud

in vec2 texCoordVarying;
out vec4 outputColor;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}

float fbm(vec2 p) {
    float sum = 0.0;
    float amplitude = 0.5;
    for (int i = 0; i < 5; ++i) {
        sum += amplitude * noise(p);
        p *= 2.03;
        amplitude *= 0.5;
    }
    return sum;
}

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = texCoordVarying * vec2(aspect, 1.0) * mix(1.0, 10.0, scale);
    p += vec2(time * mix(0.0, 1.5, speed), 0.0);
    float n = fbm(p + fbm(p * 0.5));
    float c = smoothstep(1.0 - cover, 1.0 - cover + 0.35, n);
    outputColor = vec4(mix(vec3(sky_r, sky_g, sky_b), vec3(cloud_r, cloud_g, cloud_b), c), 1.0);
}
