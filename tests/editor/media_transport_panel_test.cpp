// The media transport panel: what a press on each element does to the selected
// box's transport, the keys of the IN and OUT time fields, and the panel drawn
// over a framebuffer. The rectangles are placed as the inspector lays them out.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "composition/canvas_fixture.h"
#include "editor/MediaTransportPanel.h"
#include "graph/RKdragobject.h"
#include "graph/rk_constants.h"
#include "media/RKbox_image.h"
#include "platform/gl/graphics.h"
#include "platform/image_gif.h"
#include "platform/keys.h"
#include "support/fbo_pixels.h"

namespace {

// Gives each test a canvas with a loaded, paused clip selected and the panel's rectangles in
// place. Tests set the transport through t(), act through the press, drag and key helpers, and
// read the same transport back.
class TransportPanel : public morvane::test::CanvasOnDataFolder {
public:
    TransportPanel() : CanvasOnDataFolder("transport-panel-") {}

    void SetUp() override {
        CanvasOnDataFolder::SetUp();
        // Three frames of 40 s: a 120 s clip.
        ofGifFrames gif;
        for (int i = 0; i < 3; ++i) {
            ofPixels p;
            p.allocate(2, 2, 4);
            p.set(uint8_t(80 * i));
            // The delay is in milliseconds, so three frames of 40000 make the 120 s on which the
            // time field values depend.
            gif.addFrame(p, 40000);
        }
        ASSERT_TRUE(gif.save((data / "clip.gif").string()));
        canvas.addBox((data / "clip.gif").string(), 100, 100);
        // The panel acts on the selected box, so the new box must be selected before it is fetched
        // and before any press.
        canvas.openNum = 0;
        box = dynamic_cast<RKbox_image*>(canvas.getSelectedBox());
        ASSERT_NE(box, nullptr);
        box->setOnoff(true);
        // Loading advances through update(), so the loop calls it between short sleeps and stops
        // as soon as the media is ready.
        for (int i = 0; i < 6000 && !box->isMediaReady(); ++i) {  // at most 30 s
            box->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(box->isMediaReady());
        // Paused, so the playhead moves only when a test moves it.
        box->transport.playing = false;
        layOut(1000.0f, 100.0f, 400.0f);
    }
    void TearDown() override {
        // The pointer override is not part of the canvas and would otherwise carry over into the
        // next test.
        clearMouseOverride();
        CanvasOnDataFolder::TearDown();
    }

    // The expanded panel with a fit strip at (x0, y), w wide.
    void layOut(float x0, float y, float w) {
        canvas.inspector.mediaTransportExpanded = true;
        canvas.inspector.transportPanelRect = {x0, y, w, 176};
        canvas.inspector.transportFitRect = {x0 + 8, y + 9, w - 16, 24};
        // Top of the button rows: 9 px of inset, the 24 px fit strip and 8 px of space.
        const float o = y + 41;
        // The first row runs from the left with 5 px between buttons: 8 + 24 + 5 = 37, then 66,
        // 103 and 132.
        canvas.inspector.transportRestartRect = {x0 + 8, o, 24, 24};
        canvas.inspector.transportPrevFrameRect = {x0 + 37, o, 24, 24};
        canvas.inspector.transportPlayRect = {x0 + 66, o, 32, 24};
        canvas.inspector.transportNextFrameRect = {x0 + 103, o, 24, 24};
        canvas.inspector.transportDirectionRect = {x0 + 132, o, 24, 24};
        canvas.inspector.transportLoopRect = {x0 + 8, o + 32, 78, 24};
        canvas.inspector.transportRateRect = {x0 + 91, o + 32, 76, 24};
        // Mute and volume are measured from the right edge, so they move with the panel's width;
        // volume ends 8 px inside it.
        canvas.inspector.transportMuteRect = {x0 + w - 126, o + 32, 42, 24};
        canvas.inspector.transportVolumeRect = {x0 + w - 79, o + 32, 71, 24};
        canvas.inspector.transportTimelineRect = {x0 + 8, o + 68, w - 16, 18};
        canvas.inspector.transportInButtonRect = {x0 + 8, o + 94, 30, 24};
        canvas.inspector.transportInFieldRect = {x0 + 41, o + 94, 75, 24};
        canvas.inspector.transportOutButtonRect = {x0 + w - 116, o + 94, 30, 24};
        canvas.inspector.transportOutFieldRect = {x0 + w - 83, o + 94, 75, 24};
    }

    bool pressAt(float x, float y) {
        // mediaTransportPressed takes no position, so the pointer has to be set first. The result
        // tells whether the panel took the press.
        setMouseOverride({x, y});
        return canvas.mediaTransportPressed();
    }
    bool pressOn(const ofRectangle& r) { return pressAt(r.x + r.width / 2, r.y + r.height / 2); }
    // The left button held and moved to x, as the editor's drag handling gets it.
    void dragTo(float x) {
        // The height is 5 px below the panel's top, above the fit strip. A drag therefore has to
        // follow the element picked by the press, not the one under the pointer.
        setMouseOverride({x, canvas.inspector.transportPanelRect.y + 5});
        canvas.editorMouseDragged(0);
    }
    // Also checks that letting go ends the drag, so tests call it after a press and not just as
    // clean-up.
    void release() {
        canvas.editorMouseReleased(0);
        EXPECT_FALSE(canvas.inspector.mediaDragActive);
        EXPECT_EQ(canvas.inspector.mediaDragTarget, 0);
    }
    // For printable characters; Return, Escape, Backspace and the arrows go to mediaFieldKey
    // directly.
    void keys(const std::string& typed) {
        for (char c : typed) canvas.mediaFieldKey(c);
    }

    // The live transport, not a copy, so assigning through it arranges the state that the next
    // press sees.
    MediaTransport& t() { return box->transport; }
    RKbox_image* box = nullptr;
};

TEST_F(TransportPanel, PressesChangeTheTransport) {
    // One press on the panel: arrange sets the starting state, press returns whether the panel
    // took it, and check reads the result and may go on dragging.
    struct Case {
        const char* name;
        std::function<void(TransportPanel&)> arrange;
        std::function<bool(TransportPanel&)> press;
        std::function<void(TransportPanel&)> check;
    };
    auto& c = canvas;
    const Case cases[] = {
        {"last fifth of the fit strip is ORIGINAL", [](TransportPanel& f) { f.t().fitmode = 0; },
         [&](TransportPanel& f) {
             // The strip is 384 px wide, so each of its five parts is 76.8 px; a press at 382
             // falls in the last one, mode 4.
             return f.pressAt(c.inspector.transportFitRect.getRight() - 2, c.inspector.transportFitRect.y + 5);
         },
         [&](TransportPanel& f) {
             EXPECT_EQ(f.t().fitmode, 4);
             // The middle of the strip is 192 / 76.8 = 2.5 parts in, which gives mode 2.
             f.dragTo(c.inspector.transportFitRect.x + c.inspector.transportFitRect.width * 0.5f);
             EXPECT_EQ(f.t().fitmode, 2) << "the drag follows along the strip";
         }},
        {"first fifth of the fit strip is CUSTOM", [](TransportPanel&) {},
         [&](TransportPanel& f) {
             return f.pressAt(c.inspector.transportFitRect.x + 2, c.inspector.transportFitRect.y + 5);
         },
         [](TransportPanel& f) { EXPECT_EQ(f.t().fitmode, 0); }},
        {"play flips playing", [](TransportPanel& f) { f.t().playing = false; },
         [&](TransportPanel& f) { return f.pressOn(c.inspector.transportPlayRect); },
         [](TransportPanel& f) { EXPECT_TRUE(f.t().playing); }},
        {"direction flips both directions", [](TransportPanel& f) { f.t().reverse = f.t().userreverse = false; },
         [&](TransportPanel& f) { return f.pressOn(c.inspector.transportDirectionRect); },
         [](TransportPanel& f) {
             EXPECT_TRUE(f.t().reverse);
             EXPECT_TRUE(f.t().userreverse);
         }},
        {"loop restores the user's direction and cycles",
         [](TransportPanel& f) {
             // Mode 2 is the last, so the cycle wraps to 0. The two directions differ on purpose,
             // to show that reverse is set back to userreverse.
             f.t().loopmode = 2;
             f.t().reverse = true;
             f.t().userreverse = false;
         },
         [&](TransportPanel& f) { return f.pressOn(c.inspector.transportLoopRect); },
         [](TransportPanel& f) {
             EXPECT_EQ(f.t().loopmode, 0);
             EXPECT_FALSE(f.t().reverse);
         }},
        {"rate at the left edge is the slowest", [](TransportPanel&) {},
         [&](TransportPanel& f) {
             return f.pressAt(c.inspector.transportRateRect.x + 0.5f, c.inspector.transportRateRect.y + 5);
         },
         [&](TransportPanel& f) {
             // Half a pixel into a 76 px slider gives slightly more than 0.25, hence the
             // tolerance.
             EXPECT_NEAR(f.t().rate, 0.25f, 0.05f);
             f.dragTo(c.inspector.transportRateRect.x + c.inspector.transportRateRect.width * 0.5f);
             // The rate runs linearly from 0.25 to 4, so the middle is 0.25 + 0.5 * 3.75 = 2.125.
             EXPECT_NEAR(f.t().rate, 2.125f, 0.01f);
             f.dragTo(c.inspector.transportRateRect.getRight() + 40.0f);
             EXPECT_FLOAT_EQ(f.t().rate, 4.0f) << "clamped past the end";
         }},
        {"IN at a playhead beyond OUT moves OUT too",
         [](TransportPanel& f) {
             // The playhead is put at 0.4 while OUT is still there, inside the range. Lowering OUT
             // to 0.3 afterwards leaves the playhead beyond it.
             f.t().rangein = 0.1f;
             f.t().rangeout = 0.4f;
             f.t().position = 0.4f;
             f.box->setMediaPosition(0.4f);
             f.t().rangeout = 0.3f;
         },
         [&](TransportPanel& f) { return f.pressOn(c.inspector.transportInButtonRect); },
         [](TransportPanel& f) {
             EXPECT_FLOAT_EQ(f.t().rangein, 0.4f);
             EXPECT_FLOAT_EQ(f.t().rangeout, 0.4f);
         }},
        {"OUT at the playhead lowers IN",
         [](TransportPanel& f) {
             f.t().rangein = 0.5f;
             f.t().rangeout = 1.0f;
             f.t().position = 0.2f;
         },
         [&](TransportPanel& f) { return f.pressOn(c.inspector.transportOutButtonRect); },
         [](TransportPanel& f) {
             // IN was at 0.5, so an OUT of 0.2 takes it down too and the range keeps IN <= OUT,
             // here with no length.
             EXPECT_FLOAT_EQ(f.t().rangeout, 0.2f);
             EXPECT_FLOAT_EQ(f.t().rangein, 0.2f);
         }},
        {"next frame pauses and steps", [](TransportPanel& f) { f.t().playing = true; },
         [&](TransportPanel& f) { return f.pressOn(c.inspector.transportNextFrameRect); },
         [](TransportPanel& f) {
             EXPECT_FALSE(f.t().playing);
             // From position 0 the step lands on the start of the second of three frames.
             EXPECT_NEAR(f.t().position, 1.0f / 3.0f, 1e-5);
         }},
        {"restart goes to OUT when reversed",
         [](TransportPanel& f) {
             f.t().reverse = true;
             f.t().rangeout = 0.8f;
         },
         [&](TransportPanel& f) { return f.pressOn(c.inspector.transportRestartRect); },
         [](TransportPanel& f) { EXPECT_FLOAT_EQ(f.t().position, 0.8f); }},
        {"without audio mute and volume do nothing", [](TransportPanel& f) { f.t().volume = 0.3f; },
         [&](TransportPanel& f) {
             // Both presses must be reported as taken even though they have no effect; otherwise
             // the case fails on its return value.
             return f.pressOn(c.inspector.transportVolumeRect) && f.pressOn(c.inspector.transportMuteRect);
         },
         [](TransportPanel& f) {
             EXPECT_FLOAT_EQ(f.t().volume, 0.3f);
             EXPECT_TRUE(f.t().muted);
         }},
        {"the timeline moves the playhead inside the range",
         [](TransportPanel& f) {
             f.t().rangein = 0.0f;
             f.t().rangeout = 0.5f;
         },
         [&](TransportPanel& f) {
             // 0.9 of the timeline lies outside the range 0 to 0.5, so the playhead stops at OUT.
             return f.pressAt(c.inspector.transportTimelineRect.x + c.inspector.transportTimelineRect.width * 0.9f,
                              c.inspector.transportTimelineRect.y + 5);
         },
         [&](TransportPanel& f) {
             EXPECT_FLOAT_EQ(f.t().position, 0.5f);
             f.dragTo(c.inspector.transportTimelineRect.x + c.inspector.transportTimelineRect.width * 0.25f);
             EXPECT_FLOAT_EQ(f.t().position, 0.25f) << "scrubbing moves the playhead";
             f.dragTo(c.inspector.transportTimelineRect.getRight() - 1.0f);
             EXPECT_FLOAT_EQ(f.t().position, 0.5f) << "kept inside IN..OUT";
         }},
        {"a press on the bare panel is taken and changes nothing", [](TransportPanel&) {},
         [&](TransportPanel& f) {
             // 3 px from the top right corner is inside the panel but outside its elements, which
             // keep 8 px from the side.
             return f.pressAt(c.inspector.transportPanelRect.getRight() - 3, c.inspector.transportPanelRect.y + 3);
         },
         [](TransportPanel& f) { EXPECT_FALSE(f.t().playing); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh transport for each case, so that no case depends on the one before it.
        box->transport = MediaTransport{};
        box->transport.playing = false;
        canvas.inspector.mediaDragActive = false;
        // -1 differs from the 0 that release() expects, so a target left untouched would be
        // noticed.
        canvas.inspector.mediaDragTarget = -1;
        k.arrange(*this);
        EXPECT_TRUE(k.press(*this));
        k.check(*this);
        release();
        // A copy taken after the release, since t() itself would change along with the drag that
        // follows.
        const MediaTransport after = t();
        dragTo(c.inspector.transportTimelineRect.x + 3.0f);
        EXPECT_FLOAT_EQ(t().position, after.position) << "a drag after the release moves nothing";
        EXPECT_FLOAT_EQ(t().rate, after.rate);
    }
    EXPECT_FALSE(pressAt(canvas.inspector.transportPanelRect.x - 5, canvas.inspector.transportPanelRect.y + 5))
        << "outside the panel";
}

TEST_F(TransportPanel, CloseRangeHandlesPickBySide) {
    // IN and OUT 3 px apart on a 300 px timeline.
    layOut(1000.0f, 100.0f, 316.0f);
    const ofRectangle& line = canvas.inspector.transportTimelineRect;
    ASSERT_FLOAT_EQ(line.width, 300.0f);
    t().rangein = 0.5f;
    // 0.01 of 300 px is 3 px, so the two handles overlap and distance alone would be a poor guide.
    t().rangeout = 0.51f;
    const float inX = line.x + 150.0f;
    struct Case {
        float dx;
        int32_t target;
    };
    // The side of IN decides: at IN or right of it the press picks OUT, left of it IN. An offset
    // of 1 is nearer to IN, 1 px against 2, and still picks OUT, so the range can be opened again.
    for (const Case& c : {Case{1.0f, 2}, Case{-1.0f, 1}, Case{0.0f, 2}, Case{5.0f, 2}, Case{-6.0f, 1}}) {
        SCOPED_TRACE(c.dx);
        // The drags of the previous case moved both edges, so they are put back before the press.
        t().rangein = 0.5f;
        t().rangeout = 0.51f;
        ASSERT_TRUE(pressAt(inX + c.dx, line.y + 5));
        // The picked edge follows the drag and pushes the other one.
        dragTo(line.x + 0.8f * line.width);
        if (c.target == 2) {
            EXPECT_FLOAT_EQ(t().rangein, 0.5f);
            EXPECT_FLOAT_EQ(t().rangeout, 0.8f);
        } else {
            EXPECT_FLOAT_EQ(t().rangein, 0.8f);
            EXPECT_FLOAT_EQ(t().rangeout, 0.8f);
        }
        dragTo(line.x + 0.2f * line.width);
        if (c.target == 2) {
            EXPECT_FLOAT_EQ(t().rangein, 0.2f) << "OUT below IN lowers IN";
            EXPECT_FLOAT_EQ(t().rangeout, 0.2f);
        } else {
            EXPECT_FLOAT_EQ(t().rangein, 0.2f);
            // OUT was pushed to 0.8 by the first drag and stays there when IN goes back; a pushed
            // edge does not return to 0.51.
            EXPECT_FLOAT_EQ(t().rangeout, 0.8f);
        }
        release();
    }
}

TEST_F(TransportPanel, TimeFieldsTakeTypedTimes) {
    // The expected fractions below are typed seconds divided by this duration.
    ASSERT_NEAR(box->mediaDuration(), 120.0, 1e-9);
    ASSERT_TRUE(pressOn(canvas.inspector.transportOutFieldRect));
    EXPECT_EQ(canvas.inspector.mediaEditField, 2);
    EXPECT_EQ(canvas.inspector.mediaEditText, "02:00.000");
    // A fresh text is replaced as a whole by the first accepted key; later keys are appended.
    EXPECT_TRUE(canvas.inspector.mediaEditFresh);
    keys("1:3x0ab");
    EXPECT_EQ(canvas.inspector.mediaEditText, "1:30") << "the first digit replaces; x, a and b are refused";
    canvas.mediaFieldKey(OF_KEY_RETURN);
    EXPECT_EQ(canvas.inspector.mediaEditField, 0);
    // 1:30 is 90 s, and 90 / 120 = 0.75.
    EXPECT_FLOAT_EQ(t().rangeout, 0.75f);

    // Escape leaves the value and shows the formatted one again.
    ASSERT_TRUE(pressOn(canvas.inspector.transportInFieldRect));
    keys("45");
    // Return would have set 45 / 120 = 0.375; Escape closes the field and leaves IN at 0.
    canvas.mediaFieldKey(OF_KEY_ESC);
    EXPECT_EQ(canvas.inspector.mediaEditField, 0);
    EXPECT_FLOAT_EQ(t().rangein, 0.0f);

    // Frame numbers, Backspace and a text that does not parse.
    ASSERT_TRUE(pressOn(canvas.inspector.transportInFieldRect));
    // On a fresh text Backspace clears everything, not just the last character.
    canvas.mediaFieldKey(OF_KEY_BACKSPACE);
    EXPECT_EQ(canvas.inspector.mediaEditText, "");
    // f is accepted where a and b were refused. It marks a frame number counted from 0, so 1f is
    // the second of three frames.
    keys("1f");
    canvas.mediaFieldKey(OF_KEY_RETURN);
    EXPECT_FLOAT_EQ(t().rangein, 0.5f) << "the middle one of 3 frames";
    ASSERT_TRUE(pressOn(canvas.inspector.transportInFieldRect));
    // Digits and colons pass as single keys, so the text is judged as a whole on Return, and a
    // failed parse keeps the old IN.
    keys("1:2:3:4");
    canvas.mediaFieldKey(OF_KEY_RETURN);
    EXPECT_FLOAT_EQ(t().rangein, 0.5f) << "dropped";

    // Up and Down step by frames and push the other edge.
    ASSERT_TRUE(pressOn(canvas.inspector.transportInFieldRect));
    canvas.mediaFieldKey(OF_KEY_UP);
    // 0.5 lies in the second frame, 1/3 to 2/3, so Up goes to 2/3. That is still below OUT at
    // 0.75, which stays.
    EXPECT_NEAR(t().rangein, 2.0f / 3.0f, 1e-5) << "the start of the frame after the one under 0.5";
    EXPECT_FLOAT_EQ(t().rangeout, 0.75f);
    EXPECT_FALSE(canvas.inspector.mediaEditFresh);
    canvas.mediaFieldKey(OF_KEY_DOWN);
    // Two steps, from 2/3 to 1/3 and then to 0; the field's text is rewritten to match.
    canvas.mediaFieldKey(OF_KEY_DOWN);
    EXPECT_NEAR(t().rangein, 0.0f, 1e-6);
    EXPECT_EQ(canvas.inspector.mediaEditText, "00:00.000");

    // A press elsewhere on the panel ends typing.
    ASSERT_TRUE(pressOn(canvas.inspector.transportPlayRect));
    EXPECT_EQ(canvas.inspector.mediaEditField, 0);
}

TEST_F(TransportPanel, NothingButTheFitStripWhileLoading) {
    // No such file is created in the data folder, so this box does not become ready and stays in
    // the loading state under test.
    canvas.addBox((data / "missing.png").string(), 300, 100);
    canvas.openNum = 1;
    auto* loading = dynamic_cast<RKbox_image*>(canvas.getSelectedBox());
    ASSERT_NE(loading, nullptr);
    ASSERT_FALSE(loading->isMediaReady());
    loading->transport.playing = false;
    // The press is still taken, so it does not fall through to whatever lies behind the panel, but
    // playing stays off.
    EXPECT_TRUE(pressOn(canvas.inspector.transportPlayRect));
    EXPECT_FALSE(loading->transport.playing);
    EXPECT_TRUE(pressAt(canvas.inspector.transportFitRect.x + 2, canvas.inspector.transportFitRect.y + 5));
    EXPECT_EQ(loading->transport.fitmode, 0);
}

TEST_F(TransportPanel, DrawsThePanel) {
    // The theme's fonts are looked up under the test's data folder, so the link has to exist
    // before loadUiTheme runs.
    std::filesystem::create_symlink(std::filesystem::path(MORVANE_SOURCE_DIR) / "data" / "font", data / "font");
    loadUiTheme(8, 8, 1600, 900);
    box->setMediaPosition(0.5f);
    ofFbo target;
    // Large enough for the panel, which spans 1000 to 1400 across and 100 to 276 down.
    target.allocate(1600, 400);
    target.begin();
    ofClear(0, 0, 0, 255);
    canvas.drawMediaTransport(box);
    // With no box the call has to return without failing; the pixels are read afterwards, so it
    // must not paint over the panel either.
    canvas.drawMediaTransport(nullptr);
    target.end();
    // The panel body between its elements, and the playhead on the timeline.
    morvane::test::expectColourNear(morvane::test::fboPixel(target, 1390, 150), ofColor(15, 20, 25, 255), 3);
    const ofRectangle& line = canvas.inspector.transportTimelineRect;
    const int headX = int(line.x + line.width * 0.5f);
    ofColor head = morvane::test::fboPixel(target, headX, int(line.y + 5));
    // The line may land one column to the left through rounding, so a dark pixel at 1200 leads to
    // a second look at 1199.
    if (head.r < 200) head = morvane::test::fboPixel(target, headX - 1, int(line.y + 5));
    // The wide tolerance allows for a playhead edge blended with what lies under it.
    morvane::test::expectColourNear(head, ofColor(255, 255, 255, 255), 40);
}

}  // namespace
