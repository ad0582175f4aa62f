#version 150
// A depth-like grey picture from one ordinary camera, near bright and far
// dark. Each cue is a guess that holds for many scenes: sharp, detailed areas
// are in focus and near; bright areas are often near (lit foreground);
// lower in the picture is nearer when the floor is at the bottom; what moves
// a lot across the picture is near; pale, low-contrast areas are far (haze).
// The weights mix the cues; the result is shaped, then blended with the
// previous result so it does not flicker.

uniform sampler2D camara;
uniform sampler2D anterior;
uniform sampler2D movimiento;
uniform vec2 resolution;
uniform float pesoFoco = 0.5;
uniform float pesoBrillo = 0.5;
uniform float pesoVertical = 0.5;
uniform float pesoParalaje = 0.0;
uniform float pesoAire = 0.0;
uniform float radio = 4.75;
uniform float contraste = 1.0;
uniform float cerca = 0.0;
uniform float lejos = 1.0;
uniform float suavizado = 0.6;
uniform float bordes = 0.7;
uniform float curva = 0.4;
uniform float invertir = 0.0;
uniform float pisoAbajo = 1.0;
uniform float espejo = 1.0;

in vec2 texCoordVarying;
out vec4 outputColor;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    vec2 uv = texCoordVarying;
    vec2 camUv = uv;
    if (espejo > 0.5) camUv.x = 1.0 - camUv.x;
    vec2 texel = 1.0 / max(resolution, vec2(1.0));

    vec3 centre = texture(camara, camUv).rgb;
    float l0 = luma(centre);
    // Local detail over a ring of the chosen radius: the focus cue.
    float detail = 0.0;
    float mean = 0.0;
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.785398;
        vec3 c = texture(camara, camUv + vec2(cos(a), sin(a)) * radio * texel).rgb;
        detail += abs(luma(c) - l0);
        mean += luma(c);
    }
    detail = clamp(detail / 8.0 * 6.0, 0.0, 1.0);
    mean /= 8.0;

    float vertical = pisoAbajo > 0.5 ? uv.y : 1.0 - uv.y;
    float saturation = max(max(centre.r, centre.g), centre.b) - min(min(centre.r, centre.g), centre.b);
    float haze = clamp(1.0 - saturation * 2.0 - detail, 0.0, 1.0);
    float parallax = texture(movimiento, uv).g;

    float weights = pesoFoco + pesoBrillo + pesoVertical + pesoParalaje + pesoAire;
    float depth = pesoFoco * detail + pesoBrillo * mean + pesoVertical * vertical + pesoParalaje * parallax +
                  pesoAire * (1.0 - haze);
    depth = weights > 0.0 ? depth / weights : 0.5;

    depth = clamp((depth - 0.5) * contraste + 0.5, 0.0, 1.0);
    depth = clamp((depth - cerca) / max(lejos - cerca, 0.001), 0.0, 1.0);
    depth = pow(depth, mix(0.25, 4.0, curva) * 0.5 + 0.5);
    // Strong edges follow the new picture at once; flat areas follow slowly.
    float previous = texture(anterior, uv).r;
    float edge = clamp(detail * 4.0 * bordes, 0.0, 1.0);
    depth = mix(depth, previous, suavizado * (1.0 - edge) * 0.95);
    if (invertir > 0.5) depth = 1.0 - depth;
    outputColor = vec4(vec3(depth), 1.0);
}
