#version 150
// One point per depth pixel: the vertex carries the pixel's column and row.
// The depth (millimetres) is read from depthTex, turned into a point in space
// with the infrared camera's intrinsics, turned about its centre and seen
// through a perspective of its own. Pixels without a reading, outside the
// near..far window or skipped by the density step are moved out of view.

uniform sampler2D depthTex;
uniform vec2 depthSize;
uniform vec2 targetSize;
uniform float fx;
uniform float fy;
uniform float cx;
uniform float cy;
uniform float nearMm;
uniform float farMm;
uniform int densityStep;
uniform float pointSize;
uniform float depthScale;
uniform float rotateX;
uniform float rotateY;
uniform float rotateZ;
uniform float zoom;
uniform float fovScale;
uniform int mirror;
uniform int flipVertical;
uniform float colorCycle;
uniform float brightness;
uniform int hasColor;
uniform sampler2D colorTexture;

in vec4 position;

out vec4 pointColour;

vec3 hue(float h) {
    return clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
}

void main() {
    ivec2 pixel = ivec2(position.xy);
    float mm = texelFetch(depthTex, pixel, 0).r;
    int step = max(densityStep, 1);
    bool skipped = (pixel.x % step) != 0 || (pixel.y % step) != 0;
    if (skipped || !(mm > 0.0) || mm < nearMm || mm > farMm) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        gl_PointSize = 0.0;
        pointColour = vec4(0.0);
        return;
    }
    // Metres, camera looking along +z.
    float z = mm / 1000.0;
    vec3 p = vec3((float(pixel.x) - cx) * z / max(fx, 1.0), (float(pixel.y) - cy) * z / max(fy, 1.0), z);
    if (mirror != 0) p.x = -p.x;
    if (flipVertical == 0) p.y = -p.y;
    // Turn about the middle of the depth window, stretched along z by depthScale.
    float middle = (nearMm + farMm) / 2000.0;
    p.z = (p.z - middle) * depthScale;
    mat3 rx = mat3(1.0, 0.0, 0.0, 0.0, cos(rotateX), sin(rotateX), 0.0, -sin(rotateX), cos(rotateX));
    mat3 ry = mat3(cos(rotateY), 0.0, -sin(rotateY), 0.0, 1.0, 0.0, sin(rotateY), 0.0, cos(rotateY));
    mat3 rz = mat3(cos(rotateZ), sin(rotateZ), 0.0, -sin(rotateZ), cos(rotateZ), 0.0, 0.0, 0.0, 1.0);
    p = rz * ry * rx * p;

    float distance = middle / max(zoom, 0.01);
    float viewZ = p.z + distance;
    float tanHalf = tan(mix(0.2, 1.2, clamp(fovScale, 0.0, 1.0)) / 2.0);
    float aspect = targetSize.x / max(targetSize.y, 1.0);
    float nearPlane = 0.05;
    float farPlane = distance * 4.0 + 10.0;
    float ndcZ = (viewZ - nearPlane) / (farPlane - nearPlane) * 2.0 - 1.0;
    gl_Position = vec4(p.x / (tanHalf * aspect), p.y / tanHalf, ndcZ * viewZ, viewZ);
    gl_PointSize = viewZ > nearPlane ? pointSize : 0.0;

    vec2 uv = (vec2(pixel) + 0.5) / depthSize;
    float w = clamp((mm - nearMm) / max(farMm - nearMm, 1.0), 0.0, 1.0);
    vec3 colour = hasColor != 0 ? texture(colorTexture, uv).rgb : hue(fract(colorCycle + w * 0.8));
    pointColour = vec4(colour * brightness, 1.0);
}
