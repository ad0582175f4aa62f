// The inspector's command buttons pressed with the real mouse path: each
// button's effect, the parameter edits undone in one step, and the double
// right click that randomises the rows.
#include <filesystem>
#include <fstream>
#include <functional>

#include "editor/inspector_fixture.h"
#include "media/RKCameraCaptureSource.h"
#include "media/RKbox_kinect2.h"
#include "shaders/ShaderCodeEditor.h"

namespace {

using morvane::test::floatBox;
using morvane::test::InspectorTest;

// Presses inspector buttons through injected mouse events and checks the effect on the boxes, the
// history and the shared devices. Each test adds boxes to the fixture's canvas, selects one so
// that the inspector is rebuilt for it, sets the clock and clicks. The table tests run their cases
// on one canvas, so each case has to start from a known state: one undoes its edits and drops the
// redo entries, the other clears the canvas. A button has a usable position only after a frame is
// drawn, which is why click draws first.
class InspectorButtons : public InspectorTest {
protected:
    // A frame places the header buttons; then a click on the button.
    void click(RKBang InspectorPanel::* bang, int button = OF_MOUSE_BUTTON_LEFT) {
        canvas.drawInspector();
        // The reference is read only after the draw, since that frame sets the position and width.
        // A width of 0 stands for a button that is not shown, and clickAt receives copies of the
        // coordinates.
        const RKBang& b = canvas.inspector.*bang;
        ASSERT_GT(b.w, 0.0f) << "the button is not shown";
        clickAt(b.x, b.y, button);
    }
};

// Parameters a (random-locked), b (custom range 0.8..0.9) and c, all at 0.5
// with default 0.1, and a toggle t.
RKbox* parameterBox() {
    RKbox* box = floatBox("A", {"a", "b", "c"});
    box->parameters.addBool(true, "t");
    // The loop stops at the three floats; the toggle at index 3 keeps its own default.
    for (int32_t i = 0; i < 3; ++i) box->parameters.getParameter(i).defaultvalue = 0.1f;
    box->parameters.getParameter(0).randomlocked = true;
    BoxParameter& b = box->parameters.getParameter(1);
    b.min = 0.8f;
    b.max = 0.9f;
    b.rangeenabled = true;
    // Both the value and its animated copy are set, so b starts at rest inside 0.8..0.9 instead of
    // at the 0.5 floatBox gave it.
    b.value = b.floatLerpValue = 0.85f;
    return box;
}

TEST_F(InspectorButtons, ParameterButtonsChangeTheRowsAndAreOneUndoStep) {
    // One button press and the row state expected right after it; check runs before anything is
    // undone.
    struct Case {
        const char* name;
        RKBang InspectorPanel::* button;
        int mouse;
        std::function<void(const BoxParameterList&)> check;
    };
    const auto value = [](const BoxParameterList& p, int32_t i) { return p.getParameter(i).value; };
    const std::vector<Case> cases{
        {"RDM", &InspectorPanel::randomizeButton, OF_MOUSE_BUTTON_LEFT,
         [&](const BoxParameterList& p) {
             EXPECT_FLOAT_EQ(value(p, 0), 0.5f) << "locked";
             EXPECT_GE(value(p, 1), 0.8f) << "inside the custom range";
             EXPECT_LE(value(p, 1), 0.9f);
             EXPECT_NE(value(p, 2), 0.5f);
             // No canvas.update runs after the click, so the press itself must bring the animated
             // copy level with the new value.
             EXPECT_FLOAT_EQ(p.getParameter(2).floatLerpValue, value(p, 2));
         }},
        {"RDM with the right button", &InspectorPanel::randomizeButton, OF_MOUSE_BUTTON_RIGHT,
         [&](const BoxParameterList& p) {
             EXPECT_FLOAT_EQ(value(p, 0), 0.5f);
             EXPECT_NE(value(p, 2), 0.5f);
         }},
        {"DEF", &InspectorPanel::restoreDefaultsButton, OF_MOUSE_BUTTON_LEFT,
         [&](const BoxParameterList& p) {
             EXPECT_FLOAT_EQ(value(p, 0), 0.5f) << "locked";
             // The default 0.1 lies below the minimum 0.8, so b lands on 0.8 and not on 0.1.
             EXPECT_FLOAT_EQ(value(p, 1), 0.8f) << "the default clamped into the custom range";
             EXPECT_FLOAT_EQ(value(p, 2), 0.1f);
             EXPECT_FLOAT_EQ(p.getParameter(2).floatLerpValue, 0.1f);
         }},
        {"SET DEF", &InspectorPanel::saveDefaultsButton, OF_MOUSE_BUTTON_LEFT,
         [&](const BoxParameterList& p) {
             EXPECT_FLOAT_EQ(p.getParameter(0).defaultvalue, 0.5f) << "locks do not keep a default";
             EXPECT_FLOAT_EQ(p.getParameter(1).defaultvalue, 0.85f);
             EXPECT_FLOAT_EQ(p.getParameter(2).defaultvalue, 0.5f);
             EXPECT_FLOAT_EQ(value(p, 2), 0.5f) << "values stay";
         }},
    };
    canvas.boxes.push_back(parameterBox());
    select(0);
    // This reference is used across all cases and undos, so it relies on undo changing the box in
    // place rather than replacing it.
    const BoxParameterList& params = canvas.boxes[0]->parameters;
    uint64_t now = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        at(now += 1000);
        // The cursor position marks where the history stood, so the undo loop below knows how far
        // to step back.
        const uint64_t before = canvas.mainHistory.cursor;
        click(c.button, c.mouse);
        c.check(params);
        ASSERT_GT(canvas.mainHistory.cursor, before) << "recorded";

        while (canvas.mainHistory.cursor > before) ASSERT_TRUE(canvas.stepGraphHistory(false));
        // Undone entries would otherwise remain as redo steps when the next case records its own.
        canvas.mainHistory.dropRedoTail();
        for (int32_t i = 0; i < 3; ++i) {
            // Row b started at 0.85, the other two at 0.5. The defaults are compared as well,
            // because SET DEF changes only those.
            EXPECT_FLOAT_EQ(params.getParameter(i).value, i == 1 ? 0.85f : 0.5f) << "undone: " << i;
            EXPECT_FLOAT_EQ(params.getParameter(i).defaultvalue, 0.1f) << "undone: " << i;
        }
    }
}

TEST_F(InspectorButtons, HeaderAndDeviceButtons) {
    const std::filesystem::path shaderFile = std::filesystem::temp_directory_path() / "inspector_buttons_edit.frag";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // editor opens the file.
    std::ofstream(shaderFile) << "void main() {}\n";
    ShaderCodeEditor editor;

    // make builds the box once the canvas has been cleared and set up, press acts on it, and check
    // receives it from slot 1.
    struct Case {
        const char* name;
        std::function<RKbox*()> make;
        std::function<void()> press;
        std::function<void(RKbox&)> check;
    };
    const std::vector<Case> cases{
        {"TO OUTPUT flips the flag",
         [] { return floatBox("O", {"x"}); },
         [&] { click(&InspectorPanel::toOutputButton); },
         [&](RKbox& box) {
             EXPECT_TRUE(box.getTooutput());
             at(40000);
             click(&InspectorPanel::toOutputButton);
             EXPECT_FALSE(box.getTooutput());
         }},
        {"MAP opens and closes the mapping editor",
         [] {
             return floatBox("M", {"top_left_x", "top_left_y", "top_right_x", "top_right_y", "bottom_right_x",
                                   "bottom_right_y", "bottom_left_x", "bottom_left_y", "feather"});
         },
         [&] { click(&InspectorPanel::mapButton); },
         [&](RKbox&) {
             EXPECT_TRUE(canvas.isMappingEditorOpen());
             // The tested box is second in the root list, hence index 1.
             EXPECT_EQ(canvas.mappingEditor.mappingRootIndex, 1);
             at(40000);
             click(&InspectorPanel::mapButton);
             EXPECT_FALSE(canvas.isMappingEditorOpen());
         }},
        {"EDIT opens the shader file",
         [&] {
             RKbox* box = floatBox("S", {"x"});
             box->directory = shaderFile.string();
             // The editor is attached inside make, which runs after canvas.setup and before the
             // button is pressed.
             canvas.setCodeEditor(&editor);
             return box;
         },
         [&] { click(&InspectorPanel::editShaderButton); },
         [&](RKbox&) {
             // A fatal check, because the next lines index the first document.
             ASSERT_EQ(editor.documents.size(), 1u);
             EXPECT_EQ(editor.documents[0].path, shaderFile.string());
             EXPECT_EQ(editor.documents[0].title, "S");
         }},
        {"the set-active area makes the selected box the active render",
         [] { return floatBox("R", {"x"}); },
         [&] {
             // The click helper takes only RKBang members, so this area gets its own frame and
             // press.
             canvas.drawInspector();
             clickAt(canvas.inspector.setActiveArea.x, canvas.inspector.setActiveArea.y);
         },
         [&](RKbox&) {
             EXPECT_EQ(activeIndex, 1);
             ASSERT_TRUE(canvas.stepGraphHistory(false));
             EXPECT_EQ(activeIndex, 0) << "recorded";
         }},
        {"SCAN rescans the capture devices",
         [] {
             RKbox* box = floatBox("C", {"x"});
             box->tipo = int32_t(BoxKind::cam);
             return box;
         },
         [&] {
             // The counter has to be read before the click, so the comparison sits in press and
             // check stays empty.
             const int64_t generation = captureGeneration();
             click(&InspectorPanel::deviceButton);
             EXPECT_EQ(captureGeneration(), generation + 1);
         },
         [](RKbox&) {}},
    };
    uint64_t now = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.clear();
        canvas.setup(nullptr, &activeIndex);
        activeIndex = 0;
        // A filler box takes index 0, so making the tested box active shows as a change from 0 to
        // 1.
        canvas.boxes.push_back(floatBox("first", {"x"}));
        canvas.boxes.push_back(c.make());
        select(1);
        at(now += 1000);
        c.press();
        c.check(*canvas.boxes[1]);
    }
    // A fatal check inside a case's lambda leaves only that lambda, so the loop goes on and the
    // file is still removed.
    std::filesystem::remove(shaderFile);
}

TEST_F(InspectorButtons, KinectStreamCellsAndRetry) {
    auto* kinect = new RKbox_kinect2();
    kinect->setup("kinect2", "K");
    canvas.boxes.push_back(kinect);
    select(0);
    // Counting down from 2 means the second and third presses must each move the stream off the
    // value just set.
    for (int32_t stream : {2, 1, 0}) {
        at(20000 + uint64_t(stream) * 1000);
        // The cells are read straight after select with no frame drawn, unlike the header buttons,
        // so the rebuild must already have placed them.
        const ofRectangle cell = canvas.inspector.kinectStreamRects[size_t(stream)];
        ASSERT_GT(cell.width, 0.0f);
        clickAt(cell.getCenter().x, cell.getCenter().y);
        EXPECT_EQ(int32_t(kinect->stream()), stream);
    }
    at(30000);
    click(&InspectorPanel::deviceButton);
    EXPECT_NE(kinect->source, nullptr) << "still holds the shared source";
}

TEST_F(InspectorButtons, DoubleRightClickRandomisesTheUnlockedRows) {
    canvas.boxes.push_back(parameterBox());
    select(0);
    const BoxParameterList& params = canvas.boxes[0]->parameters;
    // On the title, clear of the buttons and the rows.
    const float x = float(morvane::test::kInspectorWindowW) - 450.0f + 30.0f;
    // With the 1200 pixel window, x comes to 1200 - 450 + 30 = 780.
    const float y = 22.0f;
    at(20000);
    clickAt(x, y, OF_MOUSE_BUTTON_RIGHT);
    EXPECT_FLOAT_EQ(params.getParameter(2).value, 0.5f) << "one right click changes nothing";
    // This click comes 500 ms after the first, too late to pair with it, but it counts as the
    // first of a new pair. The next one at 20650 follows it by 150 ms and completes the double
    // click.
    at(20500);
    clickAt(x, y, OF_MOUSE_BUTTON_RIGHT);
    EXPECT_FLOAT_EQ(params.getParameter(2).value, 0.5f) << "too slow for a double click";
    at(20650);
    clickAt(x, y, OF_MOUSE_BUTTON_RIGHT);
    EXPECT_FLOAT_EQ(params.getParameter(0).value, 0.5f) << "locked";
    EXPECT_NE(params.getParameter(2).value, 0.5f);
    EXPECT_GE(params.getParameter(1).value, 0.8f);
    EXPECT_LE(params.getParameter(1).value, 0.9f);
    ASSERT_TRUE(canvas.stepGraphHistory(false));
    ASSERT_TRUE(canvas.stepGraphHistory(false));
    EXPECT_FLOAT_EQ(params.getParameter(2).value, 0.5f) << "undone";
}

}  // namespace
