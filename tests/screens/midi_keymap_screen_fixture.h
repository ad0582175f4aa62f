#pragma once
// The keymap of keymap_fixture.h with its screen shown in a 1280 x 1000
// window, so that clicks and the wheel land where the screen draws.

#include <filesystem>
#include <fstream>
#include <string>

#include "control/keymap_fixture.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "support/gl_context.h"

namespace morvane::test {

class KeymapScreenTest : public KeymapTest {
protected:
    void SetUp() override {
        KeymapTest::SetUp();
        ASSERT_NE(ensureGlContext(), nullptr);
        ofSetWindowShape(1280, 1000);
        ASSERT_EQ(ofGetHeight(), 1000) << "the test window could not be resized";
        holdShift(false);
        keymap.screenActive = true;
    }

    MidiKeymapLayout layout() { return keymap.computeLayout(); }
    bool click(float x, float y, int button = 0) { return keymap.mousePressed(x, y, button); }
    bool click(const ofRectangle& r) { return click(r.getCenter().x, r.getCenter().y); }
    bool key(int k) { return keymap.keyPressed(k); }
    void type(const std::string& text) {
        for (char c : text) key(c);
    }
    // Shift as the window reports it to ofGetKeyPressed.
    static void holdShift(bool held) {
        ofMouseEventArgs args;
        args.type = ofMouseEventArgs::Moved;
        args.x = 1;
        args.y = 1;
        args.modifiers = held ? OF_KEY_SHIFT : 0;
        ofGetMainWindow()->injectMouseEvent(args);
    }

    // Row j of a left-column section whose title baseline is sectionY.
    KeymapRowLayout leftRow(float sectionY, int j, bool withFind = false) {
        const MidiKeymapLayout L = layout();
        return keymapRowLayout(L.leftX, sectionY + 28.0f + 28.0f * float(j), L.leftWidth, withFind);
    }
    KeymapRowLayout customRow(int k) {
        const MidiKeymapLayout L = layout();
        return keymapRowLayout(L.rightX, L.customBindsY + 16.0f + 28.0f * float(k), L.rightWidth, false);
    }
    // A point on the dropdown button of the row with that baseline.
    glm::vec2 dropdownButton(float baseline) { return {layout().rightX + 150.0f, baseline}; }

    // A .frag file under the scratch data folder's shaders/.
    void addShaderFile(const std::string& relative) {
        const std::filesystem::path p = dir / "shaders" / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << "void main() {}\n";
    }
};

}  // namespace morvane::test
