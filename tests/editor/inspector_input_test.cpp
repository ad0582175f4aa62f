// Presses and keys on the inspector (row sub-controls, lock, custom range and
// its handles, the range-limit keys, the INPUTS panel) with injected mouse
// events, and rebuilds that happen while a gesture is in progress.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/RKComplexSlider.h"
#include "editor/RKExposeButton.h"
#include "editor/RKToogle.h"
#include "inspector_fixture.h"
#include "platform/gl/fbo.h"
#include "platform/keys.h"
#include "editor/InputsPanel.h"

namespace {

using morvane::test::floatBox;
using morvane::test::InspectorTest;
using morvane::test::mouseButton;
using morvane::test::mouseTo;
using morvane::test::presetBox;

class InspectorInput : public InspectorTest {
protected:
    // A cue in draft mode over root box 0, so that marks can be read.
    void openDraftCue() {
        canvas.cue.mode = CueMode::Drafts;
        canvas.cue.draftLiveIndex = {0};
        canvas.cue.changeFlags = {0};
    }
    void closeCue() { canvas.cue = CueState{}; }
    int32_t marks() const { return canvas.cue.changeFlags.empty() ? 0 : canvas.cue.changeFlags[0]; }

    RKComplexSlider* row(size_t k) { return dynamic_cast<RKComplexSlider*>(canvas.controllers.at(k)); }
    // Puts the pointer on a sub-widget and asks the row handler, as a press would.
    // The handler may rebuild the rows, so the position is taken first.
    bool pressRowAt(const RKdragobject& o) {
        const float x = o.x;
        const float y = o.y;
        mouseButton(x, y, true);
        const bool used = canvas.inspectorSliderPressed();
        mouseButton(x, y, false);
        return used;
    }
};

TEST_F(InspectorInput, PatternAudioAndShapingButtons) {
    RKbox* box = floatBox("A", {"gain"});
    BoxParameter& gain = box->parameters.getParameter(0);
    gain.setMovType(2);  // forward
    canvas.boxes = {box};
    select(0);
    openDraftCue();

    RKComplexSlider* before = row(0);
    ASSERT_TRUE(pressRowAt(before->patternToggle));
    EXPECT_EQ(gain.movtype, 3) << "forward becomes reverse";
    EXPECT_EQ(marks(), CueChange::Params);
    EXPECT_EQ(row(0), before) << "the pattern keeps the layout";

    // Audio from ping-pong at animated value 0.3: audio base 0.3, an 80 px row.
    gain.setMovType(1);
    gain.floatLerpValue = 0.3f;
    canvas.setControllers();
    ASSERT_TRUE(pressRowAt(row(0)->audioToggle));
    EXPECT_EQ(gain.movtype, 6);
    EXPECT_FLOAT_EQ(gain.audiobase, 0.3f);
    EXPECT_FLOAT_EQ(row(0)->h, 80.0f);

    // Shaping opens a 166 px row and marks nothing.
    canvas.cue.changeFlags = {0};
    ASSERT_TRUE(pressRowAt(row(0)->shapingButton));
    EXPECT_TRUE(gain.shapingOpen);
    EXPECT_FLOAT_EQ(row(0)->h, 166.0f);
    EXPECT_EQ(marks(), 0);

    // The amount slider takes the pointer at once and keeps the drag.
    RKComplexSlider* shaping = row(0);
    const RKHitArea& amount = shaping->amountSlider;
    mouseButton(amount.x - amount.w / 2 + 7, amount.y, true);
    EXPECT_TRUE(canvas.inspectorSliderPressed());
    EXPECT_FLOAT_EQ(gain.audioamount, 0.0f);
    EXPECT_EQ(canvas.inspector.shapingDragSlider, shaping);
    EXPECT_EQ(canvas.inspector.shapingDragIndex, RKComplexSlider::kAmount);
    mouseButton(0, 0, false);

    // The source button cycles; the automation button switches off and rebuilds.
    const int32_t source = gain.audiosource;
    ASSERT_TRUE(pressRowAt(row(0)->sourceButton));
    EXPECT_EQ(gain.audiosource, source + 1);
    ASSERT_TRUE(pressRowAt(row(0)->automationToggle));
    EXPECT_EQ(gain.movtype, 0);
    EXPECT_FLOAT_EQ(row(0)->h, 30.0f);
    closeCue();
}

TEST_F(InspectorInput, HiddenSubControlsAreSkippedByTheirConditions) {
    RKbox* box = floatBox("A", {"gain"});
    BoxParameter& gain = box->parameters.getParameter(0);
    gain.bpmSyncAllowed = true;
    gain.audioCapable = false;
    gain.setMovType(1);
    canvas.boxes = {box};
    select(0);
    // Outside BPM mode the rate button lies on the first line, between the
    // pattern and BPM buttons, but is not offered.
    const int32_t rate = gain.bpmrate;
    mouseButton(row(0)->rateButton.x - 8.0f, row(0)->rateButton.y, true);
    EXPECT_FALSE(canvas.inspectorSliderPressed());
    mouseButton(0, 0, false);
    EXPECT_EQ(gain.bpmrate, rate);
    // The BPM button switches mode; then the rate button cycles.
    ASSERT_TRUE(pressRowAt(row(0)->bpmToggle));
    EXPECT_EQ(gain.movtype, 5);
    canvas.setControllers();
    ASSERT_TRUE(pressRowAt(row(0)->rateButton));
    EXPECT_EQ(gain.bpmrate, (rate + 1) % kBpmRateCount);
    // A press outside the viewport is never used.
    mouseButton(5, 5, true);
    EXPECT_FALSE(canvas.inspectorSliderPressed());
    EXPECT_FALSE(canvas.inspectorLockPressed());
    EXPECT_FALSE(canvas.inspectorRangePressed());
    mouseButton(5, 5, false);
}

TEST_F(InspectorInput, LockAndCustomRange) {
    RKbox* box = floatBox("A", {"gain"});
    box->parameters.addBool(false, "flip");
    BoxParameter& gain = box->parameters.getParameter(0);
    canvas.boxes = {box};
    select(0);
    openDraftCue();

    const ofRectangle lock = canvas.inspector.lockRects[1];
    mouseButton(lock.getCenter().x, lock.getCenter().y, true);
    EXPECT_TRUE(canvas.inspectorLockPressed());
    mouseButton(0, 0, false);
    EXPECT_TRUE(box->parameters.getParameter(1).randomlocked) << "toggle rows lock too";
    EXPECT_EQ(canvas.inspector.rangeRects[1], ofRectangle());
    EXPECT_EQ(marks(), CueChange::Params);

    // Range off: a press where a handle would be starts no drag.
    const glm::vec2 handle(row(0)->upperHandle.x, row(0)->upperHandle.y);
    mouseButton(handle.x, handle.y, true);
    EXPECT_FALSE(canvas.inspectorRangePressed());
    mouseButton(0, 0, false);

    const ofRectangle range = canvas.inspector.rangeRects[0];
    mouseButton(range.getCenter().x, range.getCenter().y, true);
    EXPECT_TRUE(canvas.inspectorRangePressed());
    mouseButton(0, 0, false);
    EXPECT_TRUE(gain.rangeenabled);

    // The upper handle: only the upper limit moves and the value bar is held still.
    gain.min = 0.2f;
    gain.max = 0.8f;
    canvas.setControllers();
    RKComplexSlider* r = row(0);
    mouseButton(r->upperHandle.x, r->upperHandle.y, true);
    ASSERT_TRUE(canvas.inspectorRangePressed());
    EXPECT_EQ(canvas.inspector.rangeDragSlider, r);
    EXPECT_EQ(canvas.inspector.rangeDragHandle, 2);
    EXPECT_TRUE(r->rangeDragActive);
    EXPECT_FALSE(r->valueSlider.enabled);
    EXPECT_FLOAT_EQ(gain.min, 0.2f);
    EXPECT_NEAR(gain.max, 0.8f, 0.01f);
    const float value = gain.value;
    r->update();
    r->draw();
    EXPECT_FLOAT_EQ(gain.value, value) << "the value bar does not jump";
    mouseButton(0, 0, false);
    closeCue();
}

TEST_F(InspectorInput, ArrowKeysCaptureTheValueAsALimit) {
    RKbox* box = floatBox("A", {"gain"});
    BoxParameter& gain = box->parameters.getParameter(0);
    gain.value = gain.floatLerpValue = 0.4f;
    canvas.boxes = {box};
    select(0);
    const RKSlider& bar = row(0)->valueSlider;
    mouseTo(bar.x, bar.y);
    EXPECT_FALSE(canvas.captureRangeLimitKey(OF_KEY_DOWN)) << "custom range off: the key goes on";

    gain.min = 0.1f;
    gain.max = 0.3f;
    gain.setRangeEnabled(true);  // the value is clamped to 0.3
    gain.value = gain.floatLerpValue = 0.3f;
    canvas.setControllers();
    mouseTo(row(0)->valueSlider.x, row(0)->valueSlider.y);
    EXPECT_FALSE(canvas.captureRangeLimitKey('a'));
    EXPECT_TRUE(canvas.captureRangeLimitKey(OF_KEY_DOWN));
    EXPECT_FLOAT_EQ(gain.min, 0.3f);
    EXPECT_FLOAT_EQ(gain.max, 0.3f) << "the upper limit is pushed up to the lower one";
    gain.max = 0.9f;
    gain.value = gain.floatLerpValue = 0.6f;
    EXPECT_TRUE(canvas.captureRangeLimitKey(OF_KEY_UP));
    EXPECT_FLOAT_EQ(gain.max, 0.6f);
    mouseTo(5, 5);
    EXPECT_FALSE(canvas.captureRangeLimitKey(OF_KEY_UP));
}

TEST_F(InspectorInput, RebuildsDuringAGestureLeaveNothingPointingAtFreedRows) {
    RKbox* box = floatBox("A", {"gain"});
    BoxParameter& gain = box->parameters.getParameter(0);
    gain.min = 0.2f;
    gain.max = 0.8f;
    gain.setRangeEnabled(true);
    gain.setMovType(6);
    gain.shapingOpen = true;
    canvas.boxes = {box, floatBox("B", {"x"})};
    select(0);

    // A range drag, then a rebuild (an undo, a reload): the drag ends.
    mouseButton(row(0)->upperHandle.x, row(0)->upperHandle.y, true);
    ASSERT_TRUE(canvas.inspectorRangePressed());
    canvas.setControllers();
    EXPECT_EQ(canvas.inspector.rangeDragSlider, nullptr);
    EXPECT_EQ(canvas.inspector.rangeDragHandle, 0);
    mouseButton(0, 0, false);

    // A shaping drag, then the selected box is deleted while the button is held.
    const RKHitArea& amount = row(0)->amountSlider;
    mouseButton(amount.x, amount.y, true);
    ASSERT_TRUE(canvas.inspectorSliderPressed());
    ASSERT_NE(canvas.inspector.shapingDragSlider, nullptr);
    RKbox* doomed = canvas.boxes[0];
    canvas.boxes.erase(canvas.boxes.begin());
    canvas.openNum = 0;
    canvas.setControllers();
    doomed->clear();
    delete doomed;
    EXPECT_EQ(canvas.inspector.shapingDragSlider, nullptr);
    for (RKcontroller* c : canvas.controllers) EXPECT_EQ(c->param, &canvas.boxes[0]->parameters.getParameter(0));
    canvas.update();
    canvas.drawInspector();
    mouseButton(0, 0, false);

    // The whole canvas cleared mid-press: no widget is left.
    select(0);
    mouseButton(row(0)->valueSlider.x, row(0)->valueSlider.y, true);
    canvas.drawInspector();
    canvas.clear();
    EXPECT_TRUE(canvas.controllers.empty());
    EXPECT_TRUE(canvas.inspector.exposeButtons.empty());
    canvas.drawInspector();
    mouseButton(0, 0, false);
}

// A graph gesture that crosses the inspector (a box carried over it, a link
// pulled from an outlet, a marquee, a pan) leaves every value it passes; a
// value bar being dragged keeps the pointer while it crosses the other rows.
TEST_F(InspectorInput, GraphGesturesAndRowDragsDoNotEditTheRowsTheyCross) {
    struct Case {
        const char* name;
        int button;
        bool fromOutlet;
        bool onEmptyCanvas;
    };
    const Case cases[] = {
        {"box drag", 0, false, false},
        {"link drag", 0, true, false},
        {"marquee", 0, false, true},
        {"pan with the right button", 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.clear();
        auto* box = new RKbox();
        box->setup("", "A");
        box->parameters.addFloat(0.3f, "red", false);
        box->parameters.addFloat(0.6f, "green", false);
        box->setPosition(300.0f, 300.0f);
        canvas.boxes = {box};
        select(0);
        mouseTo(1.0f, 1.0f);
        canvas.update();
        canvas.drawInspector();

        // The rows' bars, taken before anything rebuilds the widgets.
        const glm::vec2 red{row(0)->valueSlider.x - row(0)->valueSlider.w * 0.3f, row(0)->valueSlider.y};
        const glm::vec2 green{row(1)->valueSlider.x + row(1)->valueSlider.w * 0.3f, row(1)->valueSlider.y};
        ASSERT_TRUE(canvas.inspector.inspectorViewport.inside(red.x, red.y));
        const glm::vec2 start = c.onEmptyCanvas ? glm::vec2(150.0f, 700.0f)
                                : c.fromOutlet  ? glm::vec2(box->getOutletHitRect().getCenter())
                                                : glm::vec2(box->x, box->y);
        mouseTo(start.x, start.y);
        mouseButton(start.x, start.y, true, c.button);
        canvas.editorMousePressed(c.button);
        canvas.update();
        canvas.drawInspector();
        for (const glm::vec2& to : {red, green, red}) {
            mouseTo(to.x, to.y);
            canvas.editorMouseDragged(c.button);
            canvas.update();
            canvas.drawInspector();
        }
        mouseButton(red.x, red.y, false, c.button);
        canvas.editorMouseReleased(c.button);
        canvas.update();
        EXPECT_FLOAT_EQ(box->parameters.getValue(0), 0.3f);
        EXPECT_FLOAT_EQ(box->parameters.getValue(1), 0.6f);
        EXPECT_EQ(canvas.pressedControllerIndex, -1);
    }

    // A press on the red bar, dragged down across green and back: red follows,
    // green stays.
    select(0);
    canvas.update();
    canvas.drawInspector();
    RKbox* box = canvas.boxes[0];
    const float left = row(0)->valueSlider.x - row(0)->valueSlider.w / 2.0f;
    const float width = row(0)->valueSlider.w;
    const float redY = row(0)->valueSlider.y;
    const float greenY = row(1)->valueSlider.y;
    mouseTo(left + 0.1f * width, redY);
    mouseButton(left + 0.1f * width, redY, true);
    canvas.editorMousePressed(0);
    canvas.update();
    canvas.drawInspector();
    EXPECT_EQ(canvas.pressedControllerIndex, 0);
    for (const float y : {greenY, greenY, redY}) {
        mouseTo(left + 0.9f * width, y);
        canvas.editorMouseDragged(0);
        canvas.update();
        canvas.drawInspector();
    }
    mouseButton(left + 0.9f * width, redY, false);
    canvas.editorMouseReleased(0);
    EXPECT_NEAR(box->parameters.getValue(0), 0.9f, 0.02f);
    EXPECT_FLOAT_EQ(box->parameters.getValue(1), 0.6f);
}

// The widgets go with the box they were built for: a press on empty canvas,
// the Delete key and a cue closing under another box's draft each leave no
// widget pointing at parameters that are then freed (the sanitizer build
// reads every frame below).
TEST_F(InspectorInput, WidgetsGoWithTheInspectedBoxOrItsDrafts) {
    const auto makeBox = [](const std::string& name, float x) {
        auto* box = new RKbox();
        box->setup("", name);
        box->parameters.addFloat(0.3f, "gain", false);
        box->parameters.addBool(true, "flip");
        box->setPosition(x, 300.0f);
        return box;
    };
    const auto frame = [&] {
        canvas.update();
        canvas.drawInspector();
    };
    const auto boundTo = [&](const RKbox* box) {
        for (RKcontroller* c : canvas.controllers) {
            if (!c->param) continue;
            bool found = false;
            for (int32_t i = 0; i < box->parameters.size(); ++i) {
                found = found || c->param == &box->parameters.getParameter(i);
            }
            if (!found) return false;
        }
        return !canvas.controllers.empty();
    };

    // A press on empty canvas, then the box is freed.
    canvas.boxes = {makeBox("A", 200.0f), makeBox("B", 450.0f)};
    select(0);
    ASSERT_TRUE(boundTo(canvas.boxes[0]));
    clickAt(150.0f, 750.0f);
    EXPECT_EQ(canvas.openNum, -1);
    EXPECT_TRUE(canvas.controllers.empty());
    ASSERT_TRUE(canvas.deleteLiveBoxAt(0, nullptr));
    frame();

    // The Delete key on another box than the inspected one; the inspected box
    // then goes without a history entry.
    canvas.boxes.push_back(makeBox("C", 700.0f));
    select(1);
    ASSERT_TRUE(boundTo(canvas.boxes[1]));
    mouseTo(canvas.boxes[0]->x, canvas.boxes[0]->y);
    canvas.deleteSelectedBoxes();
    ASSERT_EQ(canvas.boxes.size(), 1u);
    EXPECT_TRUE(canvas.controllers.empty());
    ASSERT_TRUE(canvas.deleteLiveBoxAt(0, nullptr));
    frame();

    // A cue opened on box 0 while box 1 is inspected shows box 1's draft;
    // closing it frees the draft and the rows come back to the live box.
    canvas.boxes = {makeBox("D", 200.0f), makeBox("E", 450.0f)};
    // Drafts of such boxes are plain boxes that copy the live picture.
    for (RKbox* box : canvas.boxes) box->setTipo(int32_t(BoxKind::ndi));
    activeIndex = 0;
    select(1);
    ASSERT_TRUE(canvas.beginCue(0));
    frame();
    ASSERT_NE(canvas.getSelectedBox(), canvas.boxes[1]) << "the inspector shows the draft";
    ASSERT_TRUE(boundTo(canvas.getSelectedBox()));
    canvas.clearCue();
    EXPECT_TRUE(boundTo(canvas.boxes[1]));
    frame();
    mouseTo(1.0f, 1.0f);
    frame();
}

TEST_F(InspectorInput, ExposeButtonsChangeThePresetAtOnceAndRebuildAfterRelease) {
    RKbox* inner = floatBox("inner", {"gain", "mix"});
    RKbox_preset* group = presetBox("G", {inner});
    canvas.boxes = {group};
    canvas.groupPath = {0};
    canvas.gIdx = 0;
    canvas.setControllers();
    RKExposeButton* eye = canvas.inspector.exposeButtons.at(1);
    mouseTo(eye->x, eye->y);
    canvas.drawInspector();  // a frame without a button arms it
    mouseButton(eye->x, eye->y, true);
    canvas.drawInspector();
    EXPECT_TRUE(group->exposedParams[0][1]) << "the preset changes while the button is held";
    EXPECT_TRUE(canvas.inspector.inspectorRebuildPending);
    EXPECT_EQ(canvas.inspector.exposeButtons.at(1), eye) << "the widget under the held button is kept";
    canvas.drawInspector();
    EXPECT_TRUE(group->exposedParams[0][1]) << "one flip per press";
    mouseButton(eye->x, eye->y, false);
    canvas.drawInspector();
    EXPECT_FALSE(canvas.inspector.inspectorRebuildPending);
    EXPECT_TRUE(canvas.inspector.exposeButtons.at(1)->on);
}

// ---- INPUTS panel ----

class InputsPanel : public InspectorInput {
protected:
    void SetUp() override {
        InspectorInput::SetUp();
        source = floatBox("A", {});
        target = floatBox("T", {"x"});
        target->inlets.resize(3);
        for (int32_t i = 0; i < 3; ++i) target->inlets[size_t(i)].inputName = "tex" + std::to_string(i);
    }
    void clickRect(const ofRectangle& r) {
        mouseButton(r.getCenter().x, r.getCenter().y, true);
        used = canvas.inputsPanelPressed(canvas.getSelectedBox());
        mouseButton(r.getCenter().x, r.getCenter().y, false);
    }
    RKbox* source = nullptr;
    RKbox* target = nullptr;
    bool used = false;
};

TEST_F(InputsPanel, SwapUnlinkAndFold) {
    canvas.boxes = {target, source};
    target->setFboPointer(&source->fbo, &source->nombre, 1);
    select(0);
    ASSERT_EQ(canvas.inspector.inputRows.size(), 3u);

    clickRect(canvas.inspector.inputRows[0].swapRect);
    EXPECT_FALSE(used) << "the first row cannot move up";

    clickRect(canvas.inspector.inputRows[1].swapRect);
    EXPECT_TRUE(used);
    EXPECT_TRUE(target->inlets[0].connected);
    EXPECT_EQ(target->inlets[0].sourceFbo, &source->fbo);
    EXPECT_EQ(target->inlets[0].inputName, "tex0") << "each input keeps its sampler name";
    EXPECT_FALSE(target->inlets[1].connected);

    clickRect(canvas.inspector.inputRows[1].unlinkRect);
    EXPECT_FALSE(used) << "nothing to unlink";
    clickRect(canvas.inspector.inputRows[0].unlinkRect);
    EXPECT_TRUE(used);
    EXPECT_FALSE(target->inlets[0].connected);

    clickRect(canvas.inspector.inputsHeaderRect);
    EXPECT_TRUE(used);
    EXPECT_FALSE(canvas.inspector.inputsExpanded);
    EXPECT_TRUE(canvas.inspector.inputRows.empty());
    clickRect(canvas.inspector.inputsHeaderRect);
    EXPECT_TRUE(canvas.inspector.inputsExpanded);
    canvas.drawInspector();
}

TEST_F(InputsPanel, ExposedInputsRefuseSwapsInsideAGroup) {
    RKbox_preset* group = presetBox("G", {target, source});
    canvas.boxes = {group};
    canvas.groupPath = {0};
    canvas.gIdx = 0;
    canvas.setControllers();
    ASSERT_EQ(canvas.inspector.inputRows.size(), 3u);

    clickRect(canvas.inspector.inputRows[1].exposeRect);
    EXPECT_TRUE(used);
    ASSERT_EQ(group->exposedInputs.size(), 1u);
    EXPECT_EQ(group->exposedInputs[0].sampler, "tex1");
    EXPECT_TRUE(canvas.isInputExposed(target, 1));
    EXPECT_FALSE(canvas.isInputExposed(target, 0));
    EXPECT_FALSE(canvas.isInputExposed(target, 7));
    // Neither the exposed row nor the row below it can swap.
    EXPECT_FALSE(canvas.swapInputWithPrevious(target, 1));
    EXPECT_FALSE(canvas.swapInputWithPrevious(target, 2));
    EXPECT_FALSE(canvas.swapInputWithPrevious(target, 0));
    EXPECT_FALSE(canvas.swapInputWithPrevious(nullptr, 1));
    canvas.drawInspector();

    std::vector<PresetExposedInputSnapshot> snapshots;
    RKbox_preset* outer = presetBox("Outer", {});
    outer->children.push_back(presetBox("Mid", {}));
    collectExposedInputSnapshots(outer, {"Outer"}, snapshots);
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[1].namePath, (std::vector<std::string>{"Outer", "Mid"}));
    outer->clear();
    delete outer;
}

}  // namespace
