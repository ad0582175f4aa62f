#include "shaders/ShaderCodeEditor.h"

void ShaderCodeEditor::setup() {
    if (!font_.load("font/consola.ttf", 14, true, false, false, 0.0f, 0)) {
        font_.load("font/Montserrat-Regular.ttf", 14, true, false, false, 0.0f, 0);
    }
}

void ShaderCodeEditor::open() { open_ = true; }

void ShaderCodeEditor::close() { open_ = false; }

bool ShaderCodeEditor::takeShowRequest() {
    const bool r = showRequest_;
    showRequest_ = false;
    return r;
}

void ShaderCodeEditor::draw() {}
