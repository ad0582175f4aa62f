// The overlay stack's two questions: which layer Escape closes, and whether a
// point is blocked for a layer at a given z-order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/OverlayLayer.h"

namespace {

// One table row describes one layer. The Escape cases leave `rect` empty because only the point
// test depends on it.
struct LayerSpec {
    int32_t z;
    bool modal;
    bool open;
    ofRectangle rect;
};

// Layers built from specs; `closed` records the ids whose close callback ran.
std::vector<OverlayLayer> makeLayers(const std::vector<LayerSpec>& specs, std::vector<int32_t>* closed) {
    std::vector<OverlayLayer> layers;
    for (size_t i = 0; i < specs.size(); ++i) {
        const LayerSpec spec = specs[i];
        OverlayLayer layer;
        // The id is the layer's position in the case's list, so an expected `closedId` of 1 means
        // the second spec written in that row.
        layer.id = int32_t(i);
        layer.zOrder = spec.z;
        layer.modal = spec.modal;
        // The callbacks capture the spec by value, so the layers stay usable after `specs` is
        // gone.
        layer.isOpen = [spec] { return spec.open; };
        // Only the pointer to `closed` is captured, so the caller's vector must outlive every call
        // to the layer's close callback.
        layer.close = [closed, i] { closed->push_back(int32_t(i)); };
        layer.hitRect = [spec] { return spec.rect; };
        layers.push_back(layer);
    }
    return layers;
}

TEST(OverlayStack, EscapeClosesTheTopmostOpenLayer) {
    const ofRectangle none;
    const struct {
        const char* name;
        std::vector<LayerSpec> layers;
        int32_t closedId;  // -1: nothing closed
    } cases[] = {
        {"nothing open", {{10, false, false, none}, {100, true, false, none}}, -1},
        {"highest z wins, not the last registered",
         {{35, false, true, none}, {90, true, true, none}, {60, false, true, none}}, 1},
        {"equal z: the first registered wins", {{90, true, true, none}, {90, true, true, none}}, 0},
        {"closed layers are passed over", {{100, true, false, none}, {10, false, true, none}}, 1},
    };
    for (const auto& c : cases) {
        // The cases share the same assertions, so the trace is what tells which row failed.
        SCOPED_TRACE(c.name);
        std::vector<int32_t> closed;
        const auto layers = makeLayers(c.layers, &closed);
        EXPECT_EQ(closeTopmostLayer(layers), c.closedId >= 0);
        // Comparing the whole list also catches a second layer closing, or one layer closing
        // twice, which the returned bool can't show.
        EXPECT_EQ(closed, c.closedId >= 0 ? std::vector<int32_t>{c.closedId} : std::vector<int32_t>{});
    }

    // A layer without callbacks counts as closed and is not called.
    std::vector<OverlayLayer> bare(1);
    bare[0].zOrder = 50;
    EXPECT_FALSE(closeTopmostLayer(bare));
}

TEST(OverlayStack, PointsBlockedForTheAskingLayer) {
    // Covers x from 100 to 300 and y from 100 to 200. The point 150,150 lies inside, while x = 100
    // and x = 300 fall on the borders, which the cases expect to count as outside.
    const ofRectangle panel(100, 100, 200, 100);
    const ofRectangle none;
    const struct {
        const char* name;
        std::vector<LayerSpec> layers;
        float x, y;
        // The z-order of the layer that asks. Only layers strictly above it may block: at 30, a
        // panel at 35 blocks an inside point but one at 30 doesn't.
        int32_t z;
        bool blocked;
    } cases[] = {
        {"open modal blocks everything below it, even far away", {{100, true, true, none}}, 5, 5, 30, true},
        {"open modal does not block itself", {{100, true, true, none}}, 5, 5, 100, false},
        {"closed modal blocks nothing", {{100, true, false, none}}, 5, 5, 30, false},
        {"modal at a negative z blocks by area only", {{-5, true, true, none}}, 5, 5, -10, false},
        {"panel above blocks inside", {{35, false, true, panel}}, 150, 150, 30, true},
        {"panel above: the edge is not blocked", {{35, false, true, panel}}, 100, 150, 30, false},
        {"panel above: the far edge is not blocked", {{35, false, true, panel}}, 300, 150, 30, false},
        {"panel above: outside", {{35, false, true, panel}}, 350, 150, 30, false},
        {"panel below the asking layer never blocks", {{10, false, true, panel}}, 150, 150, 30, false},
        {"panel at the same z never blocks", {{30, false, true, panel}}, 150, 150, 30, false},
        {"closed panel", {{35, false, false, panel}}, 150, 150, 30, false},
        {"panel with an empty area", {{35, false, true, ofRectangle(100, 100, 0, 50)}}, 100, 120, 30, false},
        {"the second of two panels holds the point",
         {{40, false, true, ofRectangle(0, 0, 10, 10)}, {70, false, true, panel}}, 150, 150, 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> closed;
        // The layers are a temporary that lasts until this statement ends; `closed` outlives them
        // and can still be checked afterwards.
        EXPECT_EQ(isPointBlockedByOverlay(makeLayers(c.layers, &closed), c.x, c.y, c.z), c.blocked);
        EXPECT_TRUE(closed.empty()) << "asking never closes a layer";
    }
}

}  // namespace
