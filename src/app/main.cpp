#include <memory>

#include "app/ofApp.h"

int main() {
    ofGLFWWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(100, 100);
    settings.setPosition(glm::vec2(300, 300));
    // Filled shapes drawn straight on the window (the IMPORT screen's stars,
    // the paint editor's live pen shape) count their windings in a stencil.
    settings.stencilBits = 8;
    auto window = ofCreateWindow(settings);
    if (!window->isValid()) return 1;

    auto app = std::make_shared<ofApp>();
    app->mainWindow = window;
    ofRunApp(window, app);
    return ofRunMainLoop();
}
