#pragma once
// Shared by the canvas history tests: counted boxes, a canvas fixture, a
// deletion as the node editor records it, and the graph written out as text
// (the composition of every level, with each preset's exposed inputs), so
// that two states of the graph can be compared whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "composition/CompositionXml.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/log.h"
#include "support/gl_context.h"
#include "support/render_size.h"

namespace morvane::test {

// A box that counts how many of its kind are alive, so a test sees when the
// history frees one.
class CountedBox : public RKbox {
public:
    CountedBox() { ++alive; }
    ~CountedBox() override { --alive; }
    static inline int alive = 0;
};

// A set-up box with inputs "tex0".."tex<inputs-1>", floats "amount" and
// "mix" and the toggle "flip".
inline RKbox* makeCountedBox(const std::string& name, int inputs = 2) {
    auto* box = new CountedBox();
    box->RKbox::setup("test/" + name, name);
    box->setOnoff(true);
    for (int i = 0; i < inputs; ++i) box->addInputPort("tex" + std::to_string(i));
    box->parameters.addFloat(0.25f, "amount", false);
    box->parameters.addFloat(0.5f, "mix", false);
    box->parameters.addBool(false, "flip");
    return box;
}

inline void link(RKbox* reader, int32_t input, RKbox* source) {
    ASSERT_TRUE(reader->setFboPointer(source->outputFbo, &source->nombre, input));
}

// The source box of an input among the list, or null.
inline RKbox* sourceOf(const std::vector<RKbox*>& list, const RKbox* reader, int32_t input) {
    if (!reader->isInletConnected(input)) return nullptr;
    for (RKbox* box : list) {
        if (box && box->outputFbo == reader->getInletFbo(input)) return box;
    }
    return nullptr;
}

inline std::vector<std::string> namesOf(const std::vector<RKbox*>& list) {
    std::vector<std::string> names;
    for (const RKbox* box : list) names.push_back(box ? box->nombre : "<null>");
    return names;
}

// Removes boxes of the current view as one undo step, as the node editor's
// deletion records it: highest index first; at the root the active index
// follows each removal (the box that moves into the freed place becomes
// active when the active box goes).
inline void deleteBoxesInView(RKboxgroup& canvas, std::vector<int32_t> indices) {
    std::vector<RKbox*>* list = canvas.getCurrentBoxes();
    int32_t* slot = canvas.getViewActiveIndexRef();
    RKbox_preset* parent = canvas.getActivePreset();
    ASSERT_NE(list, nullptr);
    std::sort(indices.rbegin(), indices.rend());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    GraphHistoryEntry entry;
    entry.kind = GraphEditKind::DeleteBoxes;
    if (slot && *slot >= 0 && *slot < int32_t(list->size())) entry.activeUidBefore = (*list)[size_t(*slot)]->uid;
    for (const int32_t index : indices) {
        RemovedBoxRecord record = canvas.detachBox(*list, index, parent);
        if (!record.box) continue;
        if (!parent && slot) {
            const int32_t count = int32_t(list->size());
            if (index == *slot) *slot = std::min(count - 1, index);
            else if (index < *slot) --*slot;
            *slot = std::max(0, std::min(*slot, count - 1));
        }
        entry.removedBoxes.push_back(std::move(record));
    }
    std::reverse(entry.removedBoxes.begin(), entry.removedBoxes.end());
    if (!entry.removedBoxes.empty()) canvas.pushGraphEntry(std::move(entry));
    if (!parent && slot && !list->empty()) canvas.switchRootRender(*slot);
    canvas.clearMultiSelection();
}

// The per-frame hand-over of every preset's inlets to its inner inputs, as
// the running program does it between edits.
inline void forwardAllExposedInputs(const std::vector<RKbox*>& list) {
    for (RKbox* box : list) {
        if (auto* preset = dynamic_cast<RKbox_preset*>(box)) {
            preset->forwardExposedInputs();
            forwardAllExposedInputs(preset->children);
        }
    }
}

// Every level of the graph as composition text, each preset followed by its
// active index, its exposed inputs and its children.
inline std::string describeList(const std::vector<RKbox*>& list, int32_t active, const std::string& indent) {
    std::string text = indent + writeCompositionXml(list, active).toString() + "\n";
    for (RKbox* box : list) {
        auto* preset = dynamic_cast<RKbox_preset*>(box);
        if (!preset) continue;
        text += indent + "preset " + preset->nombre + " exposes";
        for (const ExposedInput& e : preset->exposedInputs) text += " " + e.name + "=" + e.box + "." + e.sampler;
        text += " rows " + std::to_string(preset->exposedParams.size()) + "\n";
        text += describeList(preset->children, preset->activerender, indent + "  ");
    }
    return text;
}

inline std::string describeGraph(RKboxgroup& canvas) {
    forwardAllExposedInputs(canvas.boxes);
    return describeList(canvas.boxes, canvas.activeRenderIndexRef ? *canvas.activeRenderIndexRef : 0, "");
}

// A canvas with a GL context, a tiny render size and silenced console lines.
class HistoryCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ensureGlContext(), nullptr);
        renderSize_.emplace(8, 8);
        ofSetConsoleSink([](const std::string&) {});
        canvas.setup(nullptr, &activeIndex);
        aliveAtStart = CountedBox::alive;
    }
    void TearDown() override {
        canvas.clear();
        EXPECT_EQ(CountedBox::alive, aliveAtStart) << "the canvas left boxes behind or freed foreign ones";
        ofSetConsoleSink(nullptr);
        renderSize_.reset();
    }
    // Root boxes b0..b<n-1>.
    void addRootBoxes(int n, int inputs = 2) {
        for (int i = 0; i < n; ++i) {
            RKbox* box = makeCountedBox("b" + std::to_string(i), inputs);
            box->setPosition(float(100 * i), 50.0f);
            canvas.boxes.push_back(box);
        }
    }
    RKbox* root(size_t i) { return canvas.boxes.at(i); }
    int aliveNow() const { return CountedBox::alive - aliveAtStart; }

    int32_t activeIndex = 0;
    RKboxgroup canvas;
    int aliveAtStart = 0;

private:
    std::optional<ScopedRenderSize> renderSize_;
};

}  // namespace morvane::test
