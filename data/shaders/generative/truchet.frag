#version 150
// Truchet tiles: quarter circles in randomly turned cells, re-drawn now and then.

uniform vec2 resolution;
uniform float time; // @internal
uniform float tiles = 0.3;
uniform float width = 0.3;
uniform float change = 0.2;

in vec2 texCoordVarying;
out vec4 outputColor;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(41.3, 289.1))) * 45758.5453);
}

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = texCoordVarying * vec2(aspect, 1.0) * mix(3.0, 30.0, tiles);
    vec2 id = floor(p);
    vec2 f = fract(p);
    float epoch = floor(time * mix(0.0, 3.0, change));
    if (hash(id + epoch) > 0.5) f.x = 1.0 - f.x;
    float d = min(abs(length(f) - 0.5), abs(length(f - 1.0) - 0.5));
    float w = mix(0.02, 0.2, width);
    float m = 1.0 - smoothstep(w, w + 0.03, d);
    outputColor = vec4(vec3(m), 1.0);
}
