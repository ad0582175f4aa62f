#version 150
// Moving Voronoi cells with bright borders.

uniform vec2 resolution;
uniform float time; // @internal
uniform float density = 0.4;
uniform float speed = 0.3;
uniform float border = 0.3;
uniform float cell_r = 0.1; // @color r cell
uniform float cell_g = 0.2; // @color g cell
uniform float cell_b = 0.5; // @color b cell
uniform float edge_r = 1.0; // @color r edge
uniform float edge_g = 0.9; // @color g edge
uniform float edge_b = 0.3; // @color b edge

in vec2 texCoordVarying;
out vec4 outputColor;

vec2 hash2(vec2 p) {
    p = vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)));
    return fract(sin(p) * 43758.5453);
}

void main() {
    float aspect = resolution.y > 0.0 ? resolution.x / resolution.y : 1.0;
    vec2 p = texCoordVarying * vec2(aspect, 1.0) * mix(2.0, 20.0, density);
    vec2 cell = floor(p);
    vec2 f = fract(p);
    float nearest = 8.0;
    float second = 8.0;
    float shade = 0.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            vec2 o = vec2(float(i), float(j));
            vec2 h = hash2(cell + o);
            vec2 site = o + 0.5 + 0.4 * sin(time * mix(0.0, 3.0, speed) + 6.2831853 * h);
            float d = length(site - f);
            if (d < nearest) {
                second = nearest;
                nearest = d;
                shade = h.x;
            } else if (d < second) {
                second = d;
            }
        }
    }
    float edge = 1.0 - smoothstep(0.0, mix(0.02, 0.25, border), second - nearest);
    vec3 base = vec3(cell_r, cell_g, cell_b) * (0.5 + 0.5 * shade);
    outputColor = vec4(mix(base, vec3(edge_r, edge_g, edge_b), edge), 1.0);
}
