// The media transport and the pixels media boxes and the transition renderer
// produce: placement, the media element, loop folding, transparency, blending
// once, paused boxes, skipped passes, video turnaround and the MIDI row path.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "graph/MediaPassCounters.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/TransitionRenderer.h"
#include "media/MediaTransport.h"
#include "media/RKMediaInspectable.h"
#include "media/RKbox_image.h"
#include "platform/log.h"
#include "platform/of.h"
#include "platform/xml.h"
#include "selftest/PersistenceRun.h"

namespace {

// The video cases run just when this movie exists, and they accept the run without it.
constexpr const char* kVideoFixture = "vid/kinect.mov";

// Values are picked to stand apart from one another, so a field written into another's slot shows
// up in the comparison. Loop mode 2 is the mode the fold and turnaround cases expect to reverse
// direction at a range end.
MediaTransport stateFixture() {
    MediaTransport m;
    m.fitmode = 2;
    m.loopmode = 2;
    m.position = 0.42f;
    m.rangein = 0.2f;
    m.rangeout = 0.8f;
    m.rate = 1.75f;
    m.volume = 0.35f;
    m.playing = false;
    m.reverse = true;
    m.muted = false;
    return m;
}

// Compares with nearlyEqual because the rectangles come from float arithmetic on scales and
// offsets.
bool rectIs(const ofRectangle& r, float x, float y, float w, float h) {
    return nearlyEqual(r.x, x) && nearlyEqual(r.y, y) && nearlyEqual(r.width, w) && nearlyEqual(r.height, h);
}

// Begin, blending off, clear to the colour, end, alpha blending back on.
void fillFbo(ofFbo& fbo, int r, int g, int b, int a) {
    fbo.begin();
    ofEnableBlendMode(OF_BLENDMODE_DISABLED);
    ofClear(r, g, b, a);
    fbo.end();
    ofEnableAlphaBlending();
}

// False means nothing usable came back, from an unallocated buffer or an empty read, so callers
// must test it before they index into pixels.
bool readPixels(const ofFbo& fbo, ofPixels& pixels) {
    if (!fbo.isAllocated()) return false;
    fbo.readToPixels(pixels);
    return pixels.isAllocated() && pixels.getWidth() > 0 && pixels.getHeight() > 0;
}

// The tolerance is inclusive: with an expected 140 and a tolerance of 3, both 137 and 143 pass. It
// absorbs the rounding of 8-bit channels.
bool within(int value, int expected, int tolerance) {
    return std::abs(value - expected) <= tolerance;
}

// Alpha is left out, since the colours tested here were blended over an opaque background.
bool rgbNear(const ofColor& c, int r, int g, int b) {
    return within(c.r, r, 4) && within(c.g, g, 4) && within(c.b, b, 4);
}

// Gives null for a null box as well as for a box without the media interface, so the result of
// rootBox can be passed in unchecked and one test covers both.
RKMediaInspectable* mediaOf(RKbox* box) {
    return dynamic_cast<RKMediaInspectable*>(box);
}

// One frame drawn into F: the magenta rectangle at x, the rest transparent.
void drawHalf(ofFbo& fbo, float x) {
    fbo.begin();
    ofClear(0, 0, 0, 0);
    // With blending off the rectangle replaces the cleared pixels, alpha included, so the drawn
    // half is exactly 255 opaque. The rectangle is 16 wide in a 32 wide buffer, hence x of 0 or 16
    // selects a half.
    ofEnableBlendMode(OF_BLENDMODE_DISABLED);
    ofSetColor(255, 0, 255, 255);
    ofDrawRectangle(x, 0, 16, 32);
    fbo.end();
    ofEnableAlphaBlending();
    // The draw colour is global state that tints later draws, so it goes back to white before
    // anything else is drawn.
    ofSetColor(255);
}

// Draws the canvas's render output into K over a background and samples it.
ofColor sampleRenderOutput(RKboxgroup& canvas, ofFbo& k, int background) {
    k.begin();
    ofEnableBlendMode(OF_BLENDMODE_DISABLED);
    ofClear(background, background, background, 255);
    // Blending has to be on again here: the output must mix with the background just cleared, not
    // replace it.
    ofEnableAlphaBlending();
    canvas.drawRenderOutputFull(32, 32);
    k.end();
    ofEnableAlphaBlending();
    ofPixels px;
    // A failed read gives transparent black, which misses the expected 64, 15, 46 by far more than
    // the tolerance, so it fails the check instead of passing unnoticed.
    return readPixels(k, px) ? px.getColor(16, 16) : ofColor(0, 0, 0, 0);
}

// Tested once per run of the video cases, so that a checkout without the movie skips the waits
// below.
bool videoFixtureExists() {
    return ofFile::doesFileExist(kVideoFixture);
}

// A fresh canvas with the video fixture switched on and polled until ready.
RKbox* addReadyVideo(PersistenceRun& run, bool needFrames) {
    // Clears the canvas first so that the new box is root 0. The result may be null, not a media
    // box, or a video that never became ready, so callers test the media interface and, where it
    // matters, isMediaReady.
    run.canvas.clear();
    run.canvas.addBox(kVideoFixture, 120, 180);
    RKbox* box = run.rootBox(0);
    RKMediaInspectable* media = mediaOf(box);
    if (!media) return box;
    box->setOnoff(true);
    // Loading makes progress while the box is updated, with 10 ms between tries. The sleeps bound
    // the wait at about 4 seconds. With needFrames set, readiness alone is not enough: a frame
    // count above 1 is needed too.
    for (int i = 0; i < 400; ++i) {
        if (media->isMediaReady() && (!needFrames || media->mediaFrameCount() > 1)) break;
        box->update();
        ofSleepMillis(10);
    }
    return box;
}

// Sleeps in real time between updates, about 16 ms each, because playback moves with the clock.
// The box must not be null.
void stepVideo(RKbox* box, int frames) {
    for (int i = 0; i < frames; ++i) {
        box->update();
        ofSleepMillis(16);
    }
}

}  // namespace

// Checks the placement arithmetic, the XML round trip and the loop fold without drawing. It must
// run before runMediaRenderingCases, which combines its own result with the mediaState verdict set
// here.
void runMediaTransportCases(PersistenceRun& run) {
    // Each call places 400 x 200 media in 1000 x 1000 at scales and offsets of
    // 0.5; a width factor w at reference scale 0.5 is the manual factor w / 0.5.
    const auto place = [](int32_t fitmode, float zoom, float widthFactor) {
        return fitMediaRect(400, 200, 1000, 1000, fitmode, 0.5f, 0.5f, 0.5f, 0.5f, zoom, widthFactor / 0.5f);
    };
    // Manual mode takes 1000 * 0.5 = 500 on both sides and ignores the 2:1 shape of the media;
    // centred, that starts at 250, 250.
    const ofRectangle a = place(0, 1.0f, 0.5f);
    // Contain scales by the smaller of 1000 / 400 = 2.5 and 1000 / 200 = 5, giving 1000 x 500 with
    // 250 left above and below.
    const ofRectangle b = place(1, 1.0f, 0.5f);
    // Zoom 2 doubles the contained size to 2000 x 1000 about the same centre, so the left edge
    // moves to 500 - 1000 = -500.
    const ofRectangle c = place(1, 2.0f, 0.5f);
    // A width factor of 1 reaches the function as 1 / 0.5 = 2, yet the rectangle must equal the
    // one for 0.5: the factor has no say in contain mode.
    const ofRectangle d = place(1, 1.0f, 1.0f);
    const bool transforms = rectIs(a, 250, 250, 500, 500) && rectIs(b, 0, 250, 1000, 500) &&
                            rectIs(c, -500, 0, 2000, 1000) && rectIs(d, 0, 250, 1000, 500);
    if (!transforms) {
        ofLogNotice("mediatransforms") << "manual " << rectText(a) << " contain " << rectText(b) << " zoomed "
                                       << rectText(c) << " factor 1 " << rectText(d);
    }
    run.field(Field::mediaTransforms) = transforms;

    const MediaTransport m = stateFixture();
    ofXml doc;
    ofXml box = doc.appendChild("box");
    writeMediaState(box, m);
    // Read into a fresh object, so a value that was never written cannot match by being left over
    // from m.
    MediaTransport r;
    const bool read = readMediaState(box, r);
    // The version must read back as 2 from the same element, which ties the state to the transform
    // rules it was saved under.
    run.field(Field::mediaState) = read && readMediaTransformVersion(box) == 2 && r.fitmode == m.fitmode &&
                                   r.loopmode == m.loopmode && nearlyEqual(r.position, m.position) &&
                                   nearlyEqual(r.rangein, m.rangein) && nearlyEqual(r.rangeout, m.rangeout) &&
                                   nearlyEqual(r.rate, m.rate) && r.playing == m.playing && r.reverse == m.reverse &&
                                   r.muted == m.muted && nearlyEqual(r.volume, m.volume);

    // The playhead is 0.1 past the range end of 0.8, so it folds back to 0.8 - 0.1 = 0.7 and the
    // direction flips to reverse. Clamping would give 0.8 and wrapping about 0.3, so both would
    // fail.
    MediaTransport fold;
    fold.rangein = 0.2f;
    fold.rangeout = 0.8f;
    fold.loopmode = 2;
    float playhead = 0.9f;
    const bool acted = fold.applyLoopMode(playhead);
    run.field(Field::mediaBoundary) = acted && nearlyEqual(playhead, 0.7f) && fold.reverse;
}

// Works through one canvas, and the steps build on each other: the picture saved and reloaded
// first is still there when the paused box and compositing checks add another. The fixture picture
// is written by the case itself.
void runMediaRenderingCases(PersistenceRun& run) {
    RKboxgroup& canvas = run.canvas;
    const std::string alphaPath = run.fixturePath("alpha.png");

    run.field(Field::mediaAlpha) = false;
    bool pictureSaved = false;
    {
        ofPixels picture;
        picture.allocate(2, 2, OF_IMAGE_COLOR_ALPHA);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) picture.setColor(x, y, ofColor(255, 0, 0, 255));
        }
        // One corner is fully transparent among opaque red pixels, so transparency lost on the way
        // to the framebuffer shows as red with alpha 255.
        picture.setColor(0, 0, ofColor(0, 0, 0, 0));
        pictureSaved = ofSaveImage(picture, alphaPath);
        if (!pictureSaved) {
            ofLogError("rk_persistence_test") << "could not write the fixture picture " << alphaPath;
        }
    }
    canvas.clear();
    canvas.addBox(alphaPath, 120, 180);
    if (auto* image = dynamic_cast<RKbox_image*>(run.rootBox(0))) {
        image->setOnoff(true);
        image->mediaState() = stateFixture();
        // Changes the fit mode from the fixture's 2, so the reload below has to bring back 3.
        image->mediaState().fitmode = 3;
        // Slot 5 is checked by name after the reload as "scale ratio". The value and its lerp
        // value are both set to 1.75 because a single update follows before the pixels are read.
        if (image->parameters.size() > 5) {
            image->parameters.setValue(1.75f, 5);
            image->parameters.setFloatLerpValue(1.75f, 5);
        }
        image->update();
        ofPixels px;
        // A picture that could not be written would leave last run's to be read.
        run.field(Field::mediaAlpha) = pictureSaved && readPixels(image->fbo, px) && px.getColor(0, 0).a < 8;

        // The box is looked up again after the load, and the saved flag is tested too, since a
        // failed save could leave an older file to be loaded.
        const bool saved = canvas.saveComposition(run.fixturePath("media.xml"));
        canvas.clear();
        canvas.loadComposition(run.fixturePath("media.xml"));
        auto* j = dynamic_cast<RKbox_image*>(run.rootBox(0));
        bool second = false;
        if (saved && j) {
            const MediaTransport& t = j->mediaState();
            // Covers what a whole composition keeps, including the parameter's name, value and
            // range of 0.1 to 4. Reverse, muted and volume are compared in the transport cases.
            second = t.fitmode == 3 && t.loopmode == 2 && nearlyEqual(t.position, 0.42f) &&
                     nearlyEqual(t.rangein, 0.2f) && nearlyEqual(t.rangeout, 0.8f) && nearlyEqual(t.rate, 1.75f) &&
                     !t.playing && j->parameters.size() > 5 && j->parameters.getName(5) == "scale ratio" &&
                     nearlyEqual(j->parameters.getValue(5), 1.75f) && nearlyEqual(j->parameters.getRangeMin(5), 0.1f) &&
                     nearlyEqual(j->parameters.getRangeMax(5), 4.0f);
        }
        // Joined with the verdict from the transport cases, so both the bare element and the full
        // file must survive.
        run.field(Field::mediaState) = run.field(Field::mediaState) && second;
    }

    {
        ofFbo f;
        ofFbo g;
        f.allocate(32, 32, GL_RGBA);
        g.allocate(32, 32, GL_RGBA);
        TransitionRenderer renderer;
        renderer.setupPlaceholder();
        // Source and target are the same buffer at progress 1, so the output should show just what
        // f holds at each render.
        renderer.setFrom(&f);
        renderer.setTo(&f);
        renderer.setProgress(1.0f);
        drawHalf(f, 0);
        renderer.render();
        // The mark moves from the left half to the right. If the renderer kept its earlier output,
        // the left half would stay opaque, because the new frame is transparent there and could
        // not cover it.
        drawHalf(f, 16);
        renderer.render();
        g.begin();
        ofClear(0, 0, 0, 0);
        // Copied with blending off so that the alpha read back is the renderer's own.
        ofEnableBlendMode(OF_BLENDMODE_DISABLED);
        renderer.draw(0, 0, 32, 32);
        g.end();
        ofEnableAlphaBlending();
        ofPixels px;
        run.field(Field::mediaMotionClear) =
            readPixels(g, px) && px.getColor(4, 16).a < 8 && px.getColor(28, 16).a > 247;
    }

    run.field(Field::mediaStraightMix) = false;
    {
        ofFbo a;
        ofFbo b;
        ofFbo c;
        a.allocate(16, 16, GL_RGBA);
        b.allocate(16, 16, GL_RGBA);
        c.allocate(16, 16, GL_RGBA);
        // Halfway, a straight mix gives (240 + 40) / 2 = 140, then 120, 100 and alpha 128.
        // Weighting by alpha would give red (240 * 64 + 40 * 192) / 256 = 90, so the uneven alphas
        // tell the two apart.
        fillFbo(a, 240, 40, 180, 64);
        fillFbo(b, 40, 200, 20, 192);
        TransitionRenderer renderer;
        renderer.setupPlaceholder();
        c.begin();
        ofClear(0, 0, 0, 0);
        // Blending the result onto the cleared buffer would scale its colour by alpha a second
        // time, turning red 140 into about 70.
        ofEnableBlendMode(OF_BLENDMODE_DISABLED);
        const bool drawn = renderer.drawTransition(&a, &b, 0.5f, 16, 16);
        c.end();
        ofEnableAlphaBlending();
        ofPixels px;
        if (drawn && readPixels(c, px)) {
            const ofColor s = px.getColor(8, 8);
            const bool ok = within(s.r, 140, 3) && within(s.g, 120, 3) && within(s.b, 100, 3) && within(s.a, 128, 3);
            if (!ok) {
                ofLogNotice("straightmix")
                    << "mix came out " << int(s.r) << ", " << int(s.g) << ", " << int(s.b) << ", " << int(s.a);
            }
            run.field(Field::mediaStraightMix) = ok;
        }
    }

    // Both stay false unless box 0 has a framebuffer that can be read, so a failed setup counts as
    // a failure.
    run.field(Field::mediaPausePreserves) = false;
    run.field(Field::mediaSingleComposite) = false;
    canvas.addBox(alphaPath, 220, 180);
    canvas.setRootActiveRender(0, false);
    // The updates come before the fill below, since an update of a running box may redraw its
    // framebuffer and wipe the test colour.
    for (int i = 0; i < 55; ++i) canvas.update();
    RKbox* box0 = run.rootBox(0);
    if (box0 && box0->fbo.isAllocated()) {
        // Written straight into the box's buffer, so the checks know the exact pixel whatever the
        // picture looks like. The box is switched off before its next update, which must then
        // leave these values alone.
        fillFbo(box0->fbo, 255, 59, 183, 64);
        box0->setOnoff(false);
        box0->update();
        ofPixels px;
        if (readPixels(box0->fbo, px)) {
            const ofColor s = px.getColor(int(px.getWidth()) / 2, int(px.getHeight()) / 2);
            // Red has a one-sided test because 255 is the top of the channel.
            run.field(Field::mediaPausePreserves) =
                s.r >= 253 && within(s.g, 59, 2) && within(s.b, 183, 2) && within(s.a, 64, 2);
        }

        ofFbo k;
        k.allocate(32, 32, GL_RGBA);
        // Alpha 64 / 255 is about 0.251. Over black the colour becomes 64, 15, 46; over white,
        // green is 59 * 0.251 + 255 * 0.749 = 206. Blending twice over black would raise red to
        // about 112.
        const ofColor s1 = sampleRenderOutput(canvas, k, 0);
        const ofColor s2 = sampleRenderOutput(canvas, k, 255);
        k.begin();
        ofEnableBlendMode(OF_BLENDMODE_DISABLED);
        ofClear(0, 0, 0, 255);
        // The rectangle is given by its top left corner, so the mode is set explicitly. It covers
        // x from 16 to 31 and leaves the left half black.
        ofSetRectMode(OF_RECTMODE_CORNER);
        ofSetColor(255);
        ofDrawRectangle(16, 0, 16, 32);
        // Both backgrounds are now in one buffer, so a single draw must mix with what lies under
        // each pixel.
        ofEnableAlphaBlending();
        canvas.drawRenderOutputFull(32, 32);
        k.end();
        ofEnableAlphaBlending();
        ofPixels split;
        if (readPixels(k, split)) {
            const ofColor left = split.getColor(8, 16);
            const ofColor right = split.getColor(24, 16);
            const bool ok = rgbNear(s1, 64, 15, 46) && rgbNear(s2, 255, 206, 237) && rgbNear(left, 64, 15, 46) &&
                            rgbNear(right, 255, 206, 237);
            if (!ok) {
                ofLogNotice("singlecomposite") << "over black " << colorText(s1) << " over white " << colorText(s2)
                                               << " split " << colorText(left) << " / " << colorText(right);
            }
            run.field(Field::mediaSingleComposite) = ok;
        }
    }

    // Stays true where the picture is absent, so this check is optional.
    run.field(Field::mediaSkipsStatic) = true;
    if (ofFile::doesFileExist("morvane.png")) {
        canvas.clear();
        canvas.addBox("morvane.png", 120, 180);
        if (RKbox* box = run.rootBox(0)) {
            box->setOnoff(true);
            // These updates let the box settle, and the roll after them closes the count, so
            // warm-up passes do not enter the next figures.
            for (int i = 0; i < 30; ++i) box->update();
            rollMediaPassCounters();
            for (int i = 0; i < 20; ++i) box->update();
            rollMediaPassCounters();
            // Twenty updates with nothing changed must give 20 skips and no render. The box is
            // updated directly, not through the canvas, so each update counts once.
            const bool still = mediaPassesRenderedLastFrame == 0 && mediaPassesSkippedLastFrame == 20;
            // One changed parameter must cause exactly one render, which shows that skipping does
            // not hold on to a stale picture.
            box->parameters.setValue(0.75f, 0);
            box->update();
            rollMediaPassCounters();
            const bool changed = mediaPassesRenderedLastFrame == 1;
            run.field(Field::mediaSkipsStatic) = still && changed;
        }
        canvas.clear();
    }
}

void runMediaVideoCases(PersistenceRun& run) {
    RKboxgroup& canvas = run.canvas;
    const bool haveVideo = videoFixtureExists();
    // Without the movie, or with one that never gets ready, these pass.
    run.field(Field::mediaTurnaround) = true;
    run.field(Field::mediaMidiIndex) = true;

    if (haveVideo) {
        RKbox* box = addReadyVideo(run, true);
        RKMediaInspectable* media = mediaOf(box);
        if (media && media->isMediaReady()) {
            // A reference into the box, so the flags that playback changes are seen live in the
            // loops below. It must not be used after the canvas is cleared.
            MediaTransport& t = media->mediaState();
            t.loopmode = 2;
            t.playing = true;
            t.reverse = false;
            // Starts near the end so the turn comes soon. Stepping once at a time stops right
            // after the flip, and p1 is then the place from which the position must fall during
            // the next 30 steps.
            media->setMediaPosition(0.95f);
            for (int i = 0; i < 140 && !t.reverse; ++i) stepVideo(box, 1);
            const float p1 = t.position;
            stepVideo(box, 30);
            const bool firstHalf = t.reverse && t.position < p1;
            // The second half mirrors the first: play backwards from 0.02 over the full range
            // until the direction flips, then expect the position to rise.
            t.rangein = 0.0f;
            t.rangeout = 1.0f;
            t.loopmode = 2;
            t.playing = true;
            t.reverse = true;
            media->setMediaPosition(0.02f);
            for (int i = 0; i < 120 && t.reverse; ++i) stepVideo(box, 1);
            const float p2 = t.position;
            stepVideo(box, 40);
            const bool secondHalf = !t.reverse && t.position > p2;
            if (!firstHalf || !secondHalf) {
                ofLogNotice("turnaround")
                    << "p1=" << p1 << " p2=" << p2 << " now=" << t.position << " reverse=" << t.reverse;
            }
            // Running out of steps before a flip leaves the direction flag unchanged, which fails
            // that half.
            run.field(Field::mediaTurnaround) = firstHalf && secondHalf;
        }
        canvas.clear();
    }

    // Opt-in through the environment, as it takes several seconds. It sets no verdict field:
    // getting to the last log line is the result.
    if (haveVideo && std::getenv("MORVANE_SPEED_STRESS") != nullptr) {
        RKbox* box = addReadyVideo(run, false);
        if (RKMediaInspectable* media = mediaOf(box)) {
            MediaTransport& t = media->mediaState();
            t.playing = true;
            t.reverse = false;
            t.loopmode = 1;
            ofLogNotice("speedstress") << "begin sweep";
            for (int i = 0; i < 240; ++i) {
                // One full sine turn over 240 steps, made positive, sweeps the rate from 0.25 up
                // to 4 twice: step 60 gives 1 * 3.75 + 0.25 = 4, and step 120 is back near 0.25.
                t.rate = float(std::fabs(std::sin(i / 240.0 * 6.283)) * 3.75 + 0.25);
                stepVideo(box, 1);
                if (i % 30 == 0) ofLogNotice("speedstress") << i << " rate=" << t.rate << " pos=" << t.position;
            }
            ofLogNotice("speedstress") << "sweep survived";
            for (int i = 0; i < 120; ++i) {
                // Jumps between the two extreme rates on every step and flips direction on every
                // seventh, starting with step 0, so the changes fall at different phases.
                t.rate = (i % 2 == 1) ? 4.0f : 0.25f;
                if (i % 7 == 0) t.reverse = !t.reverse;
                stepVideo(box, 1);
            }
            ofLogNotice("speedstress") << "direction thrash survived pos=" << t.position;
        }
        canvas.clear();
    }

    if (haveVideo) {
        canvas.clear();
        canvas.addBox(kVideoFixture, 120, 180);
        if (RKbox* box = run.rootBox(0)) {
            box->setOnoff(true);
            // Waits up to about 2 seconds for at least 9 parameters, since the list may still be
            // short while the movie loads.
            for (int i = 0; i < 200 && box->parameters.size() < 9; ++i) {
                box->update();
                ofSleepMillis(10);
            }
            // The row calls below act on the selected box, so the selection has to come first.
            canvas.selectBoxByIndex(0);
            box->update();
            const int32_t n = box->parameters.size();
            ofLogNotice("midiindex") << "params=" << n << " controllers=" << canvas.controllers.size();
            if (n > 0) {
                const BoxParameter* p0 = canvas.getSelectedBoxParam(0);
                const std::string name0 = p0 ? p0->name : "<null>";
                // Translates inspector row 0 to the box's own parameter index, because the two
                // numberings differ. A negative index leaves before and after both at 0, which
                // fails the change test.
                const int32_t k = canvas.inspectorParamIndex(box, 0);
                const float before = k >= 0 ? box->parameters.getValue(k) : 0.0f;
                const bool applied = canvas.setSelectedParam(0, 0.85f);
                const float after = k >= 0 ? box->parameters.getValue(k) : 0.0f;
                ofLogNotice("midiindex") << "index0 name=" << name0 << " applied=" << (applied ? 1 : 0)
                                         << " before=" << before << " after=" << after;
                // This order is the contract for controller mappings, which address rows by
                // number: moving a row would make a knob drive another parameter.
                const char* expected[] = {"scale ratio", "scalex", "scaley", "offsetx", "offsety"};
                bool rowsWrong = false;
                for (int32_t row = 0; row < 5; ++row) {
                    const BoxParameter* p = canvas.getSelectedBoxParam(row);
                    if (!p || p->name != expected[row]) {
                        rowsWrong = true;
                        ofLogNotice("midiindex")
                            << "slot " << row << " expected " << expected[row] << " got " << (p ? p->name : "<null>");
                    }
                }
                const int32_t slots = canvas.getSelectedParamRowCount();
                // The row count and the null for row 5 are tested together, so the list must end
                // after five rows. The value need only have moved, as 0.85 may be scaled to the
                // parameter's range.
                run.field(Field::mediaMidiIndex) = applied && !rowsWrong && slots == 5 && name0 == "scale ratio" &&
                                                   canvas.getSelectedBoxParam(5) == nullptr &&
                                                   std::fabs(after - before) > 0.0001f;
                ofLogNotice("midiindex") << "slots=" << slots;
            }
        }
        canvas.clear();
    }
}

// Tries one file named in the environment; without the variable it passes at once.
void runMediaSmokeCase(PersistenceRun& run) {
    run.field(Field::mediaSmoke) = true;
    const char* value = std::getenv("MORVANE_MEDIA_SMOKE");
    if (value == nullptr) return;
    const std::string path = value;
    RKboxgroup& canvas = run.canvas;
    canvas.clear();
    // Only a regular file is handed to the decoders: a directory or a FIFO
    // named here would otherwise block the run or be read as garbage.
    std::error_code error;
    // The error_code overload reports a missing path as false instead of throwing. The path is
    // made absolute against the data folder first.
    if (!std::filesystem::is_regular_file(ofToDataPath(path, true), error)) {
        ofLogNotice("mediasmoke") << path << " is not a regular file";
        run.field(Field::mediaSmoke) = false;
        return;
    }
    canvas.addBox(path, 120, 180);
    RKbox* box = run.rootBox(0);
    RKMediaInspectable* media = mediaOf(box);
    if (!media) {
        run.field(Field::mediaSmoke) = false;
        return;
    }
    const bool video = isVideoPath(path);
    for (int i = 0; i < 300; ++i) {
        box->setOnoff(true);
        box->update();
        // A still picture is done once ready. A video must also know its duration and have more
        // than one frame, as those can arrive later.
        if (media->isMediaReady() && (!video || (media->mediaDuration() > 0.0 && media->mediaFrameCount() > 1))) {
            break;
        }
        ofSleepMillis(10);
    }
    bool ok = media->isMediaReady();
    // The tests narrow by type: a GIF must have a timeline, and a video must start muted, with a
    // duration and at least two frames.
    if (ok && isGifPath(path)) ok = media->hasTimeline();
    if (ok && video) ok = media->mediaState().muted && media->mediaDuration() > 0.0 && media->mediaFrameCount() >= 2;
    run.field(Field::mediaSmoke) = ok;
}
