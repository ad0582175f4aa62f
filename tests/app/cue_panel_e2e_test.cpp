// A cue driven like a performer drives it: the real application in a visible
// window, real clicks sent with xdotool. A change prepared on a draft must
// survive a click that deselects everything while the panel monitors the
// selection, and the panel's apply button must still make it live.
#include <gtest/gtest.h>

#include <string>

#include "app/ofApp.h"
#include "driven_app.h"
#include "editor/CuePanelLayout.h"
#include "graph/RKbox.h"

namespace {

const char* kTwoFills =
    "<?xml version=\"1.0\"?>\n"
    "<activerender>0</activerender>\n"
    "<box>\n\t<nombre>fill</nombre>\n\t<x>300</x>\n\t<y>230</y>\n"
    "\t<directory>shaders/generative/solid_color.frag</directory>\n"
    "\t<uid>b1_1</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n</box>\n"
    "<box>\n\t<nombre>fill2</nombre>\n\t<x>650</x>\n\t<y>230</y>\n"
    "\t<directory>shaders/generative/solid_color.frag</directory>\n"
    "\t<uid>b1_2</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n</box>\n";

class CuePanelEndToEnd : public morvane::test::DrivenAppTest {
protected:
    const TabEntry* cueTab() {
        tabs = run->app->buildTabList();
        for (const TabEntry& tab : tabs) {
            if (tab.id == -3) return &tab;
        }
        return nullptr;
    }
    std::vector<TabEntry> tabs;
};

TEST_F(CuePanelEndToEnd, ADeselectingClickWhileMonitoringTheSelectionKeepsTheCueAndItsApply) {
    startApp("cue-panel-e2e", kTwoFills);
    ofApp& app = *run->app;
    RKboxgroup& canvas = app.canvas;
    ASSERT_EQ(canvas.boxes.size(), 2u);
    const float liveRed = canvas.boxes[0]->parameters.getValue(0);

    // The CUE tab opens a cue on the active box; a click selects "fill".
    const TabEntry* tab = cueTab();
    ASSERT_NE(tab, nullptr);
    click(tab->rect.getCenter());
    ASSERT_TRUE(canvas.isCueDraftMode());
    click(canvas.graphToScreen({300.0f, 230.0f}));
    ASSERT_EQ(canvas.openNum, 0);
    // A knob turned while the cue is open prepares the change on the draft.
    ASSERT_TRUE(canvas.setParamByBoxName("fill", 0, 0.1f));
    ASSERT_NE(canvas.getCueChangeFlags(0) & CueChange::Params, 0);
    EXPECT_FLOAT_EQ(canvas.boxes[0]->parameters.getValue(0), liveRed);

    // The panel monitors the selection, then a click on empty canvas deselects.
    click(layoutCuePanel(canvas.getCuePanelRect()).monitor.getCenter());
    ASSERT_EQ(canvas.cuePanel.cueMonitorMode, 1);
    const glm::vec2 empty = canvas.graphToScreen({475.0f, 360.0f});
    ASSERT_FALSE(canvas.getCuePanelRect().inside(empty.x, empty.y));
    ASSERT_FALSE(canvas.getInspectorRect().inside(empty.x, empty.y));
    click(empty);
    ASSERT_EQ(canvas.openNum, -1) << "the click deselected";

    // The open cue stays in sight: its panel, and the CUE tab shown open.
    ASSERT_TRUE(canvas.isCueDraftMode());
    EXPECT_NE(canvas.getCuePreviewBox(), nullptr);
    tab = cueTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->active) << "the tab says the cue is open";
    EXPECT_NE(canvas.getCueChangeFlags(0) & CueChange::Params, 0) << "the prepared change is still there";

    // Its apply button makes the prepared change live.
    click(layoutCuePanel(canvas.getCuePanelRect()).apply.getCenter());
    ASSERT_TRUE(until([&] { return canvas.boxes[0]->parameters.getValue(0) != liveRed; }))
        << "the apply button was there to press";
    EXPECT_NEAR(canvas.boxes[0]->parameters.getValue(0), 0.1f, 1e-4f);
    EXPECT_TRUE(canvas.isCueDraftMode()) << "a fresh cue opens after the apply";
}

}  // namespace
