// Stand-ins for the code editor's input: with no document ever open in this
// build the application does not route keys or clicks here yet, but the
// entry points are in place for the editor's own work.
#include "shaders/ShaderCodeEditor.h"

void ShaderCodeEditor::keyPressed(int) {}
void ShaderCodeEditor::commandKey(const ofKeyEventArgs&) {}
void ShaderCodeEditor::saveCurrentDocument() {}
void ShaderCodeEditor::mousePressed(float, float, int) {}
void ShaderCodeEditor::mouseDragged(float, float, int) {}
void ShaderCodeEditor::mouseScrolled(float, float, float, float) {}
