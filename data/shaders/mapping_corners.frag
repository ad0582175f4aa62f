#version 150
// Corner pin: the input stretched onto the quadrilateral of four corners
// (normalised, y downwards), its edges softened by feather. The mapping panel
// drags these corners over a preview of the output.

uniform sampler2D textura1;
uniform float top_left_x = 0.0;
uniform float top_left_y = 0.0;
uniform float top_right_x = 1.0;
uniform float top_right_y = 0.0;
uniform float bottom_right_x = 1.0;
uniform float bottom_right_y = 1.0;
uniform float bottom_left_x = 0.0;
uniform float bottom_left_y = 1.0;
uniform float feather = 0.0;

in vec2 texCoordVarying;
out vec4 outputColor;

vec2 quadPoint(vec2 a, vec2 b, vec2 c, vec2 d, vec2 uv) {
    return mix(mix(a, b, uv.x), mix(d, c, uv.x), uv.y);
}

void main() {
    vec2 a = vec2(top_left_x, top_left_y);
    vec2 b = vec2(top_right_x, top_right_y);
    vec2 c = vec2(bottom_right_x, bottom_right_y);
    vec2 d = vec2(bottom_left_x, bottom_left_y);
    vec2 p = texCoordVarying;
    // Newton steps on the bilinear blend of the corners.
    vec2 uv = vec2(0.5);
    for (int i = 0; i < 10; ++i) {
        vec2 f = quadPoint(a, b, c, d, uv) - p;
        vec2 du = mix(b - a, c - d, uv.y);
        vec2 dv = mix(d - a, c - b, uv.x);
        float det = du.x * dv.y - du.y * dv.x;
        if (abs(det) < 1e-8) break;
        uv -= vec2(dv.y * f.x - dv.x * f.y, -du.y * f.x + du.x * f.y) / det;
        uv = clamp(uv, vec2(-0.5), vec2(1.5));
    }
    bool inside = all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0))) &&
                  length(quadPoint(a, b, c, d, uv) - p) < 0.002;
    if (!inside) {
        outputColor = vec4(0.0);
        return;
    }
    vec4 colour = texture(textura1, uv);
    float edge = min(min(uv.x, 1.0 - uv.x), min(uv.y, 1.0 - uv.y));
    float soft = feather > 0.0 ? smoothstep(0.0, feather * 0.5, edge) : 1.0;
    outputColor = vec4(colour.rgb, colour.a * soft);
}
