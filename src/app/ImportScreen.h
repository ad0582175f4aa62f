#pragma once
// The IMPORT screen as the shell routes it: draws the shader browser and hands
// presses, moves and the wheel to the application's IMPORT operations. The
// screen owns its own state: the search field, the list scroll, the hovered
// row and the last click; the shader library and the preview stay with the
// application.

#include <cstdint>
#include <string>

#include "screens/ScreenShell.h"

class ofApp;

class ImportScreen : public ScreenShell {
public:
    explicit ImportScreen(ofApp& app) : ScreenShell("IMPORT"), app_(app) {}

    void draw(float width, float height) override;
    void mouseMoved(float x, float y) override;
    bool mousePressed(float x, float y, int button) override;
    bool mouseScrolled(float x, float y, float scrollX, float scrollY) override;
    // The search field is focused.
    bool hasTextFocus() const override;
    // Unfocuses the search field; its text stays.
    void endTextEntry() override;
    // Focuses the search field with the caret inside its text, as showing the screen does.
    void focusSearch();

    // Search field: its text, caret and focus.
    std::string importSearch;
    int32_t importSearchCaret = 0;
    bool importSearchFocused = false;
    // The list's first visible row; 'h' outlines every row.
    int32_t importScrollRow = 0;
    bool importRowOutlines = false;
    // The row under the pointer (-1 none).
    int32_t hoveredFolder = -1;
    int32_t hoveredShader = -1;
    // Shaders added as boxes so far, so that each lands beside the last.
    int32_t loadedShaderCount = 0;
    // The last press on a row, for the double press (elapsed seconds, -1 none).
    float lastImportClickTime = -1.0f;
    int32_t lastImportClickFolder = -1;
    int32_t lastImportClickShader = -1;

private:
    ofApp& app_;
};
