// Learning armed from outside the MIDI screen, in the real application: the
// IMPORT screen's MIDI button names the shader by its display name, and
// MIDI-map clicks act only on the boxes of the screen shown, bringing the MIDI
// screen forward the way the tabs do.
#include <gtest/gtest.h>

#include <string>

#include "app/ofApp.h"
#include "graph/RKbox.h"
#include "running_app.h"

namespace {

class MidiLearnRoutes : public morvane::test::RunningAppTest {
protected:
    MidiLearnRoutes() : RunningAppTest("midi-learn-") {}
};

TEST_F(MidiLearnRoutes, TheImportButtonLearnsTheShaderByItsDisplayName) {
    app->showScreen(AppScreen::IMPORT);
    ShaderLibrary& library = app->shaderLibrary;
    ASSERT_FALSE(library.folders.empty());
    for (size_t f = 0; f < library.folders.size() && !library.selectedEntry(); ++f) {
        if (library.folders[f].shaders.empty()) continue;
        library.selectedFolder = int32_t(f);
        library.selectedShader = 0;
    }
    const ShaderEntry* entry = library.selectedEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->name, entry->path);

    const ofRectangle button = app->importLayout().bindButton;
    app->mousePressed(int(button.getCenter().x), int(button.getCenter().y), 0);
    EXPECT_TRUE(app->importLearnPending);
    ASSERT_TRUE(app->keymap.isLearning());
    EXPECT_EQ(app->keymap.learnTarget.action, MidiAction::AddShaderBox);
    EXPECT_EQ(app->keymap.learnTarget.shaderQuery, entry->name);
    // The query finds the file again, as the MIDI screen's row will.
    const std::string found = RKMidiKeymap::findShaderFile(app->keymap.learnTarget.shaderQuery);
    EXPECT_NE(found.find(entry->name + ".frag"), std::string::npos) << found;

    app->mousePressed(int(button.getCenter().x), int(button.getCenter().y), 0);
    EXPECT_FALSE(app->keymap.isLearning()) << "a second press disarms";
}

TEST_F(MidiLearnRoutes, MapModeActsOnTheBoxesOfTheScreenShown) {
    app->canvas.addBox("shaders/generative/solid_color.frag", 300.0f, 300.0f);
    ASSERT_EQ(app->canvas.boxes.size(), 1u);
    RKbox* box = app->canvas.boxes.front();
    ASSERT_TRUE(ofMainLoopStep());
    const glm::vec2 bypass = app->canvas.graphToScreen(box->bypass.x, box->bypass.y);
    RKMidiKeymap& keymap = app->keymap;
    keymap.mapMode = true;

    // On SETTINGS the box is not drawn: the press is the screen's own.
    app->showScreen(AppScreen::SETTINGS);
    ASSERT_TRUE(ofMainLoopStep());
    app->mousePressed(int(bypass.x), int(bypass.y), 0);
    EXPECT_FALSE(keymap.isLearning());
    EXPECT_EQ(app->screen, AppScreen::SETTINGS);

    // On NODES the same press arms Bypass for the box and the MIDI screen
    // comes forward with the input state of the screen left reset.
    app->showScreen(AppScreen::NODES);
    ASSERT_TRUE(ofMainLoopStep());
    app->settingsScreen->settingsFieldFocus = 2;
    app->mousePressed(int(bypass.x), int(bypass.y), 0);
    ASSERT_TRUE(keymap.isLearning());
    EXPECT_EQ(keymap.learnTarget.action, MidiAction::Bypass);
    EXPECT_EQ(keymap.learnTarget.boxName, box->nombre);
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_EQ(app->screen, AppScreen::MIDI);
    EXPECT_EQ(app->settingsScreen->settingsFieldFocus, -1);
    EXPECT_TRUE(keymap.isLearning()) << "the learn survives the switch";
    keymap.mapMode = false;
}

}  // namespace
