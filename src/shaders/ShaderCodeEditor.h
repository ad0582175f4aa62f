#pragma once
// The GLSL code editor of the EDITOR screen. For now it keeps its font, its
// open state and the request to be shown; editing comes with its own work.

#include "platform/of.h"

class ShaderCodeEditor {
public:
    // Loads "font/consola.ttf", falling back to "font/Montserrat-Regular.ttf".
    void setup();

    void open();
    void close();
    bool isOpen() const { return open_; }
    // Whether a document is loaded; key handling applies only then.
    bool hasDocument() const { return false; }

    // Set whenever a document is opened; the frame loop shows the EDITOR screen.
    bool takeShowRequest();

    // Main thread; draws nothing while closed.
    void draw();

private:
    ofTrueTypeFont font_;
    bool open_ = false;
    bool showRequest_ = false;
};
