#pragma once
// The graph canvas: owns the root boxes, keeps the active render and renders
// the boxes every frame. This is its first slice: the box list, the active
// render and the frame update; editing, grouping, the render schedule,
// transitions and the composition files join it in their own work.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/of.h"

class RKbox;
class ShaderCodeEditor;

class RKboxgroup {
public:
    RKboxgroup() = default;
    RKboxgroup(const RKboxgroup&) = delete;
    RKboxgroup& operator=(const RKboxgroup&) = delete;
    ~RKboxgroup();

    // Keeps the UI font and the application's active-render index, which the
    // canvas reads and changes.
    void setup(ofTrueTypeFont* font, int32_t* activeRender);
    void setCodeEditor(ShaderCodeEditor* editor) { codeEditor = editor; }

    // Main thread, once per frame: updates the root boxes from last to first;
    // each renders into its framebuffer.
    void update();

    // Takes ownership of a box and appends it to the root list.
    void addRootBox(RKbox* box);
    // Clears and deletes every root box.
    void clear();

    // The active box's own framebuffer; null when there are no boxes.
    ofFbo* getActiveRenderFbo();
    RKbox* getActiveBox();
    RKbox* findBoxByUid(const std::string& uid);
    RKbox* findBoxByName(const std::string& name);

    // Composition files. Until the composition format lands these log that
    // nothing was loaded or saved and answer false.
    bool loadComposition(const std::string& path);
    bool saveComposition(const std::string& path);

    // Drawing entry points of the main window.
    void drawMainOutput(float width, float height);
    void drawRenderOutputFull(float width, float height);
    void drawGraphEditor();
    void resizeGraph(int width, int height);
    bool capturesKeyboard() const { return false; }

    // Root boxes, owned.
    std::vector<RKbox*> boxes;
    // Display names of the boxes live outputs show; the application fills it
    // before every update.
    std::vector<std::string> outputSourceNames;
    bool profiling = false;
    // Milliseconds of the last update's root-list and group-view passes.
    float mainListMs = 0.0f;
    float groupViewMs = 0.0f;

    ofTrueTypeFont* uiFont = nullptr;
    int32_t* activeRender = nullptr;
    ShaderCodeEditor* codeEditor = nullptr;

private:
    int32_t clampedActiveIndex() const;
};
