#pragma once
// The driven application on a paint box that is the active render, with the
// paint editor opened on it through the inspector's PAINT button.

#include <gtest/gtest.h>

#include "app/ofApp.h"
#include "driven_app.h"
#include "paint/RKbox_paint.h"

namespace morvane::test {

// A paint box with a 64 x 48 page, one layer and one empty frame, the active render.
inline const char* const kPaintPageComposition =
    "<?xml version=\"1.0\"?>\n<activerender>0</activerender>\n<box>\n"
    "\t<nombre>PAINT</nombre>\n\t<x>200</x>\n\t<y>300</y>\n\t<directory>paint</directory>\n"
    "\t<uid>b1_1</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n"
    "\t<paint><canvasSize>64 48</canvasSize><layers><layer><id>0</id><name>Layer 1</name></layer></layers>"
    "<frame><hold>1</hold><id>0</id><layer/></frame></paint>\n"
    "\t<media><transformversion>2</transformversion><loopmode>1</loopmode><playing>0</playing></media>\n"
    "</box>\n";

class PaintPageAppTest : public DrivenAppTest {
protected:
    // Selects the paint box with a click and opens the editor with PAINT.
    void openEditorOnThePage() {
        RKboxgroup& canvas = run->app->canvas;
        ASSERT_EQ(canvas.boxes.size(), 1u);
        box = dynamic_cast<RKbox_paint*>(canvas.boxes[0]);
        ASSERT_NE(box, nullptr);
        ASSERT_GE(ofGetWidth(), 700) << "the editor panel needs a window of at least 700 x 600";
        ASSERT_GE(ofGetHeight(), 600);
        click(canvas.graphToScreen({200.0f, 300.0f}));
        ASSERT_EQ(canvas.getSelectedBox(), box);
        stepFrames(3);
        click(canvas.inspector.paintButton.getHitRect().getCenter());
        ASSERT_TRUE(canvas.isEditingPaintBox());
    }

    RKbox_paint* box = nullptr;
};

}  // namespace morvane::test
