#version 150
// Projection mapping: up to four pictures (textura1 to textura4), each warped
// onto its own curved quadrilateral surface and cut by its mask, stacked with
// layer 1 at the bottom and layer 4 on top.
//
// A surface has corners c0 (top-left), c1, c2, c3 and two handles per edge; its
// edges are cubic curves (top c0 h0 h1 c1, right c1 h2 h3 c2, bottom c3 h4 h5
// c2, left c0 h6 h7 c3) and its inside is the patch that blends them. For each
// output pixel the shader finds the patch coordinates (u, v) by Newton steps
// and samples the layer's picture there: stretched (fit 0), fitted inside the
// surface keeping its aspect (1) or covering it (2).

uniform vec2 resolution;
uniform sampler2D textura1;
uniform sampler2D textura2;
uniform sampler2D textura3;
uniform sampler2D textura4;
uniform float opacity = 1.0;
uniform int layer1_connected;
uniform int layer2_connected;
uniform int layer3_connected;
uniform int layer4_connected;
uniform int layer1_fit;
uniform int layer2_fit;
uniform int layer3_fit;
uniform int layer4_fit;
uniform sampler2D layer1_mask; // @internal
uniform sampler2D layer2_mask; // @internal
uniform sampler2D layer3_mask; // @internal
uniform sampler2D layer4_mask; // @internal
uniform vec2 layer1_surface[12];
uniform vec2 layer2_surface[12];
uniform vec2 layer3_surface[12];
uniform vec2 layer4_surface[12];
uniform vec4 layer1_bounds;
uniform vec4 layer2_bounds;
uniform vec4 layer3_bounds;
uniform vec4 layer4_bounds;

in vec2 texCoordVarying;
out vec4 outputColor;

vec2 bezier(vec2 a, vec2 b, vec2 c, vec2 d, float t) {
    float s = 1.0 - t;
    return s * s * s * a + 3.0 * s * s * t * b + 3.0 * s * t * t * c + t * t * t * d;
}

// The point of the surface at patch coordinates (u, v).
vec2 surfacePoint(vec2 s[12], vec2 uv) {
    float u = uv.x;
    float v = uv.y;
    vec2 top = bezier(s[0], s[4], s[5], s[1], u);
    vec2 bottom = bezier(s[3], s[8], s[9], s[2], u);
    vec2 left = bezier(s[0], s[10], s[11], s[3], v);
    vec2 right = bezier(s[1], s[6], s[7], s[2], v);
    vec2 corners = (1.0 - u) * (1.0 - v) * s[0] + u * (1.0 - v) * s[1] + u * v * s[2] + (1.0 - u) * v * s[3];
    return (1.0 - v) * top + v * bottom + (1.0 - u) * left + u * right - corners;
}

// Patch coordinates of point p; z is 1 when p lies on the surface.
vec3 invertSurface(vec2 s[12], vec2 p) {
    vec2 uv = vec2(0.5);
    const float h = 0.001;
    for (int i = 0; i < 12; ++i) {
        vec2 f = surfacePoint(s, uv) - p;
        vec2 du = (surfacePoint(s, uv + vec2(h, 0.0)) - surfacePoint(s, uv - vec2(h, 0.0))) / (2.0 * h);
        vec2 dv = (surfacePoint(s, uv + vec2(0.0, h)) - surfacePoint(s, uv - vec2(0.0, h))) / (2.0 * h);
        float det = du.x * dv.y - du.y * dv.x;
        if (abs(det) < 1e-8) break;
        vec2 step_ = vec2(dv.y * f.x - dv.x * f.y, -du.y * f.x + du.x * f.y) / det;
        uv = clamp(uv - step_, vec2(-0.5), vec2(1.5));
    }
    float err = length(surfacePoint(s, uv) - p);
    bool inside = all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0))) && err < 0.002;
    return vec3(uv, inside ? 1.0 : 0.0);
}

vec4 layerColour(sampler2D picture, sampler2D mask, int connected, int fit, vec2 s[12], vec4 bounds, vec2 p) {
    if (connected == 0) return vec4(0.0);
    if (p.x < bounds.x || p.y < bounds.y || p.x > bounds.z || p.y > bounds.w) return vec4(0.0);
    vec3 hit = invertSurface(s, p);
    if (hit.z < 0.5) return vec4(0.0);
    vec2 uv = hit.xy;
    if (fit != 0) {
        vec2 size = vec2(textureSize(picture, 0));
        float pictureAspect = size.y > 0.0 ? size.x / size.y : 1.0;
        float w = 0.5 * (length(s[1] - s[0]) + length(s[2] - s[3])) * resolution.x;
        float hgt = 0.5 * (length(s[3] - s[0]) + length(s[2] - s[1])) * resolution.y;
        float surfaceAspect = hgt > 0.0 ? w / hgt : 1.0;
        float ratio = pictureAspect / surfaceAspect;
        bool widen = (fit == 1) == (ratio > 1.0);
        vec2 scale = widen ? vec2(1.0, ratio) : vec2(1.0 / ratio, 1.0);
        uv = (uv - 0.5) * scale + 0.5;
        if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return vec4(0.0);
    }
    vec4 c = texture(picture, uv);
    float a = c.a * texture(mask, p).r;
    return vec4(c.rgb * a, a);
}

// Premultiplied colours, one layer over another.
vec4 over(vec4 below, vec4 above) {
    return above + below * (1.0 - above.a);
}

void main() {
    vec2 p = texCoordVarying;
    vec4 c = vec4(0.0);
    c = over(c, layerColour(textura1, layer1_mask, layer1_connected, layer1_fit, layer1_surface, layer1_bounds, p));
    c = over(c, layerColour(textura2, layer2_mask, layer2_connected, layer2_fit, layer2_surface, layer2_bounds, p));
    c = over(c, layerColour(textura3, layer3_mask, layer3_connected, layer3_fit, layer3_surface, layer3_bounds, p));
    c = over(c, layerColour(textura4, layer4_mask, layer4_connected, layer4_fit, layer4_surface, layer4_bounds, p));
    vec3 straight = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    outputColor = vec4(straight, c.a * opacity);
}
