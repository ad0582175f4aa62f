#version 150
uniform vec4 tint;
out vec4 fragColor;
void main() {
    fragColor = tint;
}
