// A box that is at once the morph source of a running switch, the mapping
// gesture's box and the inspected box, with its draft the cue's active draft,
// leaves the graph in every way a box can: no holder may keep a pointer to it
// (or to its draft) once it is out of the graph, and using every holder
// afterwards must touch no freed memory (the sanitizer build reports that).
#include <algorithm>
#include <functional>
#include <set>

#include "composition/RKbox_preset.h"
#include "editor/editor_fixture.h"
#include "mapping/MappingGeometry.h"
#include "shaders/RKbox_shader.h"

namespace {

using morvane::test::EditorFixture;

class BoxPointerHolders : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ofSetWindowShape(1000, 700);
    }

    // A shader box with the corner parameters, so that the mapping editor
    // opens on it and two of them share float parameters to morph.
    RKbox_shader* addCornerBox(const std::string& name) {
        auto* box = new RKbox_shader();
        box->setup("shaders/generative/solid_color.frag", name);
        box->setPosition(200.0f, 300.0f + 150.0f * float(canvas.boxes.size()));
        const float values[9] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f};
        for (size_t i = 0; i < 9; ++i) box->parameters.addFloat(values[i], kCornerParamNames[i], false);
        box->setOnoff(true);
        canvas.boxes.push_back(box);
        return box;
    }

    // "a" is the active render, then the switch to "b" makes it the morph
    // source; it is selected (the inspector shows it), the mapping editor is
    // open on it with a gesture under way and, with `cue`, the cue is open
    // with a's draft as its active draft.
    RKbox* prepare(bool cue) {
        canvas.clear();
        RKbox* a = addCornerBox("a");
        addCornerBox("b");
        addCornerBox("c");
        activeIndex = 0;
        canvas.switchRootRender(1);
        EXPECT_EQ(canvas.renderSwitch.morphSourceBox, a);
        EXPECT_TRUE(canvas.selectBoxByIndex(0));
        canvas.setControllers();
        EXPECT_EQ(canvas.inspector.inspectorLastBox, a);
        canvas.setMappingPanelRect(20.0f, 100.0f, 600.0f, 420.0f);
        EXPECT_TRUE(canvas.toggleMappingEditor());
        canvas.beginMappingGesture();
        EXPECT_EQ(static_cast<RKbox*>(canvas.mappingEditor.mappingGestureBox), a);
        if (cue) {
            EXPECT_TRUE(canvas.setCueByIndex(0));
            EXPECT_TRUE(canvas.setCueActiveIndex(0));
            EXPECT_EQ(canvas.cue.activeDraft, canvas.findCueDraft(0));
        }
        return a;
    }

    // Every box a holder may rightly point at: the tree and the cue's drafts.
    std::set<const void*> boxesInGraph() const {
        std::set<const void*> found;
        const auto add = [&](RKbox* box, const std::string&) { found.insert(box); };
        forEachBoxInTree(canvas.boxes, add);
        forEachBoxInTree(canvas.cue.drafts, add);
        return found;
    }

    void expectNoHolderOutsideTheGraph(const std::string& when) {
        const std::set<const void*> graph = boxesInGraph();
        const auto held = [&](const void* box) { return box == nullptr || graph.count(box) != 0; };
        EXPECT_TRUE(held(canvas.renderSwitch.morphSourceBox)) << when << ": morph source";
        EXPECT_TRUE(held(canvas.renderSwitch.morphTargetBox)) << when << ": morph target";
        EXPECT_TRUE(held(canvas.cue.activeDraft)) << when << ": cue active draft";
        EXPECT_TRUE(held(canvas.cue.sourceDraft)) << when << ": cue source draft";
        EXPECT_TRUE(held(static_cast<RKbox*>(canvas.mappingEditor.mappingGestureBox))) << when << ": mapping gesture";
        EXPECT_TRUE(held(canvas.inspector.inspectorLastBox)) << when << ": inspector";
        EXPECT_TRUE(held(canvas.paintEditor.followedBox)) << when << ": paint editor";

        std::set<const ofFbo*> pictures{nullptr, canvas.renderSwitch.transition.getPlaceholder(),
                                        &canvas.cuePreviewFbo};
        for (const void* box : graph) pictures.insert(static_cast<const RKbox*>(box)->outputFbo);
        EXPECT_TRUE(pictures.count(canvas.renderSwitch.transition.getFrom())) << when << ": crossfade from";
        EXPECT_TRUE(pictures.count(canvas.renderSwitch.transition.getTo())) << when << ": crossfade to";

        // A holder is there to be read: each one that points at a box reads
        // it, so that one left pointing at a freed box is a use after free.
        volatile size_t sink = 0;
        for (const RKbox* box : std::initializer_list<const RKbox*>{
                 canvas.renderSwitch.morphSourceBox, canvas.renderSwitch.morphTargetBox, canvas.cue.activeDraft,
                 canvas.cue.sourceDraft, static_cast<RKbox*>(canvas.mappingEditor.mappingGestureBox),
                 canvas.inspector.inspectorLastBox}) {
            if (box) sink = sink + box->nombre.size();
        }

        // Everything that reads the holders runs once: the frame (morph,
        // crossfade, inspector widgets), the cue preview, the end of the
        // mapping gesture, the node editor's drawing.
        canvas.update();
        if (const RKbox* preview = canvas.getCuePreviewBox()) {
            EXPECT_FALSE(preview->nombre.empty()) << when;
        }
        canvas.commitMappingGesture();
        drawEditor(64, 64);
    }
};

TEST_F(BoxPointerHolders, NoHolderKeepsABoxThatLeftTheGraph) {
    struct Row {
        const char* name;
        bool cue;
        // Steps after prepare(), each followed by the check.
        std::vector<std::function<void()>> steps;
    };
    const auto deleteSelected = [&] { canvas.deleteSelectedBoxes(); };
    const auto undo = [&] { canvas.stepGraphHistory(false); };
    const auto redo = [&] { canvas.stepGraphHistory(true); };
    const auto dropHistory = [&] { canvas.mainHistory.clear(); };
    const std::vector<Row> rows = {
        {"delete, then undo", false, {deleteSelected, undo}},
        {"delete, undo, redo, then the history lets it go", false, {deleteSelected, undo, redo, dropHistory}},
        {"clear", false, {[&] { canvas.clear(); }}},
        {"a cue apply that deletes it", true, {[&] { canvas.deleteBoxInCue(0); }, [&] { canvas.applyCue(); }}},
        {"closing the cue frees its active draft", true, {[&] { canvas.clearCue(); }}},
        {"grouped, the group undone and let go",
         false,
         {[&] {
              canvas.multiSelection = {0, 1};
              canvas.groupSelectedBoxes();
          },
          undo, dropHistory}},
    };
    for (const Row& row : rows) {
        prepare(row.cue);
        expectNoHolderOutsideTheGraph(std::string(row.name) + ", before");
        for (size_t i = 0; i < row.steps.size(); ++i) {
            row.steps[i]();
            expectNoHolderOutsideTheGraph(std::string(row.name) + ", step " + std::to_string(i + 1));
        }
    }
}

}  // namespace
