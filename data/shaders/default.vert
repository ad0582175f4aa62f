#version 150
// The vertex stage of every box shader, preview and transition. It passes the
// position through the drawing matrices and the texture coordinate unchanged:
// (0, 0) is the top-left corner of the picture and (1, 1) the bottom-right, so
// fragment shaders sampling their inputs at texCoordVarying see them upright.

uniform mat4 modelViewProjectionMatrix;

in vec4 position;
in vec2 texcoord;

out vec2 texCoordVarying;

void main() {
    texCoordVarying = texcoord;
    gl_Position = modelViewProjectionMatrix * position;
}
