// The map-mode banner drawn for real: where it lands in a narrow window and
// that nothing is drawn while map mode is off.
#include <gtest/gtest.h>

#include "control/RKMidiKeymap.h"
#include "graph/RKboxgroup.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"

namespace {

using morvane::test::fboPixel;

TEST(MidiMapOverlay, TheBannerDropsBelowTheTabBarInANarrowWindow) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    // The test window is 64 pixels wide, narrower than the 156 the banner
    // needs: it stays 12 from the left and, meeting the tab bar, moves to y 84.
    ASSERT_LT(ofGetWidth(), 156);
    ofFbo fbo;
    fbo.allocate(200, 140, GL_RGBA);
    RKboxgroup canvas;
    RKMidiKeymap keymap;
    keymap.canvas = &canvas;

    for (bool on : {false, true}) {
        keymap.mapMode = on;
        morvane::test::fillFbo(fbo, ofColor(0, 0, 0, 255));
        fbo.begin();
        keymap.drawMapModeOverlay();
        fbo.end();
        const ofColor low = fboPixel(fbo, 30, 96);
        const ofColor high = fboPixel(fbo, 30, 24);
        if (on) {
            morvane::test::expectColourNear(low, ofColor(245, 215, 70, 255), 12);
        } else {
            EXPECT_EQ(low, ofColor(0, 0, 0, 255)) << "nothing while map mode is off";
        }
        EXPECT_EQ(high, ofColor(0, 0, 0, 255));
    }
}

}  // namespace
