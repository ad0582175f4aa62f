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

    // ---- Input the application routes here while a document is open ----
    // (ShaderCodeEditorStandIns.cpp until editing is built.) The editor may
    // close itself in keyPressed and mousePressed; the caller checks isOpen.
    void keyPressed(int key);
    // Select all, copy and paste on the control codes 1, 3 and 22.
    void commandKey(const ofKeyEventArgs& key);
    void saveCurrentDocument();
    void mousePressed(float x, float y, int button);
    void mouseDragged(float x, float y, int button);
    void mouseScrolled(float x, float y, float scrollX, float scrollY);

private:
    ofTrueTypeFont font_;
    bool open_ = false;
    bool showRequest_ = false;
};
