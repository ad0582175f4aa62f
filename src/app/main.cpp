#include <memory>

#include "app/ofApp.h"

int main() {
    ofGLFWWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(100, 100);
    settings.setPosition(glm::vec2(300, 300));
    auto window = ofCreateWindow(settings);
    if (!window->isValid()) return 1;

    auto app = std::make_shared<ofApp>();
    app->mainWindow = window;
    ofRunApp(window, app);
    return ofRunMainLoop();
}
