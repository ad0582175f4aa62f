// Putting the active render on screen: as the background of the screens, in
// the cue panel and in live output windows, whole or cropped. While a
// transition runs the main picture is the transition's blend. With
// MORVANE_RENDER_TRACE set, at most one line a second (for every caller
// together) logs what was drawn and with which viewport.
#include <algorithm>
#include <cstdlib>

#include "editor/RenderTraceClock.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/window.h"

namespace {

// The crop is in fractions of the picture, so 0, 0, 1, 1 is all of it. Callers use this to choose
// a plain draw over a subsection.
bool isFullCrop(const ofRectangle& crop) {
    return crop.x <= 0.0f && crop.y <= 0.0f && crop.width >= 1.0f && crop.height >= 1.0f;
}

// The source pixels a crop and a bezel leave of a W x H picture; at least one
// pixel each way.
ofRectangle croppedRegion(float w, float h, const ofRectangle& crop, float bezel) {
    // For 1920 x 1080, a crop of 0.25, 0, 0.5, 1 and a bezel of 10, the sides run from 490 to 1430
    // and from 10 to 1070, leaving 940 x 1060.
    const float regionRight = w * crop.x + w * crop.width;
    const float regionBottom = h * crop.y + h * crop.height;
    const float left = std::clamp(w * crop.x + bezel, 0.0f, std::max(w - 1.0f, 0.0f));
    const float top = std::clamp(h * crop.y + bezel, 0.0f, std::max(h - 1.0f, 0.0f));
    // The lower bound keeps one pixel when the bezel eats the region: 1000 wide, uncropped, with a
    // bezel of 600 gives left 600 and right 601. The max in the upper bound keeps it from falling
    // below the lower one, which std::clamp requires.
    const float right = std::clamp(regionRight - bezel, left + 1.0f, std::max(w, left + 1.0f));
    const float bottom = std::clamp(regionBottom - bezel, top + 1.0f, std::max(h, top + 1.0f));
    return ofRectangle(left, top, right - left, bottom - top);
}

// Process-wide: every caller shares the one-line-a-second budget.
uint64_t gNextTraceMs = 0;
// Null means the application's elapsed time is used.
RenderTraceClock gTraceClock = nullptr;

uint64_t traceNowMs() { return gTraceClock ? gTraceClock() : ofGetElapsedTimeMillis(); }

}  // namespace

void setRenderTraceClock(RenderTraceClock clock) {
    gTraceClock = clock;
    // A new clock may read earlier than the old one; with the old deadline kept, the trace would
    // stay silent until it caught up.
    gNextTraceMs = 0;
}

void RKboxgroup::drawRenderOutput(float x, float y, float width, float height, const ofRectangle& crop) {
    if (boxes.empty() || !activeRenderIndexRef) return;
    const int32_t active = *activeRenderIndexRef;
    if (active < 0 || active >= int32_t(boxes.size())) return;

    // The transition's sources follow their boxes by uid; a box deleted since
    // the update must not be sampled.
    refreshTransitionSources();
    ofFbo* fbo = getActiveRenderFbo();
    const bool blending = renderSwitch.transition.isRunning() && renderSwitch.transition.isAllocated();
    // A transition started after this frame's update has no blend yet: its
    // first picture is the outgoing one.
    const bool showBlend = blending && renderSwitch.transition.isOutputCurrent();
    // Without an outgoing picture, the active render's fbo chosen above stays in use.
    if (blending && !showBlend && renderSwitch.transition.getFrom()) fbo = renderSwitch.transition.getFrom();

    // Read once, on the first call to get this far; changing the variable later has no effect in a
    // running process.
    static const bool trace = std::getenv("MORVANE_RENDER_TRACE") != nullptr;
    if (trace && traceNowMs() >= gNextTraceMs) {
        gNextTraceMs = traceNowMs() + 1000;
        GLint vp[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, vp);
        const ofRectangle of = ofGetCurrentViewport();
        const ofFbo* activeFbo = getActiveRenderFbo();
        ofLogNotice("rendertrace") << "frame=" << ofGetFrameNum() << " asked=" << width << "x" << height
                                   << " ofGet=" << ofGetWidth() << "x" << ofGetHeight() << " glViewport=" << vp[0]
                                   << "," << vp[1] << " " << vp[2] << "x" << vp[3] << " ofViewport=" << of.x << ","
                                   << of.y << " " << of.width << "x" << of.height
                                   << " fbo=" << (activeFbo ? activeFbo->getWidth() : 0.0f) << "x"
                                   << (activeFbo ? activeFbo->getHeight() : 0.0f)
                                   << " alloc=" << (activeFbo && activeFbo->isAllocated() ? 1 : 0)
                                   << " activerender=" << active << " boxes=" << boxes.size()
                                   << " transitionSrc=" << (renderSwitch.transition.isAllocated() ? 1 : 0)
                                   << " lerp=" << renderSwitch.transition.getProgress();
    }

    // The size comes from the picture that will be drawn, because the crop fractions are turned
    // into its pixels. For 1280 x 720, a crop of 0.5, 0, 0.5, 1 starts at x = 640 and is 640 x
    // 720.
    const float sourceW = showBlend ? renderSwitch.transition.getWidth() : (fbo ? fbo->getWidth() : 0.0f);
    const float sourceH = showBlend ? renderSwitch.transition.getHeight() : (fbo ? fbo->getHeight() : 0.0f);
    const float sx = sourceW * crop.x;
    const float sy = sourceH * crop.y;
    const float sw = std::max(1.0f, sourceW * crop.width);
    const float sh = std::max(1.0f, sourceH * crop.height);
    const bool full = isFullCrop(crop);

    // The push and pop keep blending, colour and rectangle mode from leaking into the caller's
    // drawing. Colour 255 leaves the picture untinted.
    ofPushStyle();
    ofEnableAlphaBlending();
    ofSetColor(255);
    ofSetRectMode(OF_RECTMODE_CORNER);
    if (showBlend) {
        if (full) {
            renderSwitch.transition.draw(x, y, width, height);
        } else {
            renderSwitch.transition.drawSubsection(x, y, width, height, sx, sy, sw, sh);
        }
    } else if (fbo && fbo->isAllocated()) {
        if (full) {
            fbo->draw(x, y, width, height);
        } else {
            fbo->getTexture().drawSubsection(x, y, width, height, sx, sy, sw, sh);
        }
    }
    ofPopStyle();
}

// Makes the same choice as drawRenderOutput without drawing: the current blend, else the outgoing
// picture, else the active render. The caller does not own the result, and null means there is
// nothing to show.
const ofFbo* RKboxgroup::renderOutputPicture() {
    if (boxes.empty() || !activeRenderIndexRef) return nullptr;
    const int32_t active = *activeRenderIndexRef;
    if (active < 0 || active >= int32_t(boxes.size())) return nullptr;
    refreshTransitionSources();
    const bool blending = renderSwitch.transition.isRunning() && renderSwitch.transition.isAllocated();
    if (blending && renderSwitch.transition.isOutputCurrent()) return &renderSwitch.transition.getOutput();
    const ofFbo* fbo =
        blending && renderSwitch.transition.getFrom() ? renderSwitch.transition.getFrom() : getActiveRenderFbo();
    return fbo && fbo->isAllocated() ? fbo : nullptr;
}

void RKboxgroup::drawRenderOutputFull(float width, float height) {
    drawRenderOutput(0.0f, 0.0f, width, height, ofRectangle(0.0f, 0.0f, 1.0f, 1.0f));
}

void RKboxgroup::drawMainOutput(float width, float height) {
    // The cue panel's full-window preview shows the box it monitors instead.
    RKbox* monitored = cuePanel.cueFullscreenPreview ? getCuePreviewBox() : nullptr;
    // A monitored box without an allocated picture falls through to the normal output.
    if (monitored && monitored->outputFbo && monitored->outputFbo->isAllocated()) {
        ofPushStyle();
        ofEnableAlphaBlending();
        ofSetRectMode(OF_RECTMODE_CORNER);
        ofSetColor(255);
        monitored->outputFbo->draw(0.0f, 0.0f, width, height);
        ofPopStyle();
        return;
    }
    drawRenderOutputFull(width, height);
}

// False means the source could not be found. True does not promise pixels: an active render of
// zero size still returns true. shown receives the part of the picture left after crop and bezel,
// in fractions, and starts as the whole.
bool RKboxgroup::drawOutputSource(bool useActive, const std::string& uid, float width, float height,
                                  const ofRectangle& crop, float bezel, ofRectangle* shown) {
    // A bezel alone forces the cropped path, even with a full crop.
    const bool cropped = !(isFullCrop(crop) && bezel == 0.0f);
    if (shown) *shown = ofRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    const auto regionOf = [&](float w, float h) {
        const ofRectangle region = croppedRegion(w, h, crop, bezel);
        // Guards the division and leaves shown as the whole picture when there is no size. For
        // 1000 x 500 with a bezel of 50 and no crop, shown becomes 0.05, 0.1, 0.9, 0.8.
        if (shown && w > 0.0f && h > 0.0f) {
            *shown = ofRectangle(region.x / w, region.y / h, region.width / w, region.height / h);
        }
        return region;
    };

    if (useActive) {
        if (boxes.empty() || !activeRenderIndexRef) return false;
        const int32_t active = *activeRenderIndexRef;
        if (active < 0 || active >= int32_t(boxes.size())) return false;
        if (!cropped) {
            drawRenderOutput(0.0f, 0.0f, width, height, ofRectangle(0.0f, 0.0f, 1.0f, 1.0f));
            return true;
        }
        // Needed before the sizes below are read; the refresh inside drawRenderOutput would come
        // too late for them.
        refreshTransitionSources();
        const bool blending = renderSwitch.transition.isRunning() && renderSwitch.transition.isAllocated();
        const ofFbo* fbo = getActiveRenderFbo();
        const float w = blending ? renderSwitch.transition.getWidth() : (fbo ? fbo->getWidth() : 0.0f);
        const float h = blending ? renderSwitch.transition.getHeight() : (fbo ? fbo->getHeight() : 0.0f);
        const ofRectangle region = regionOf(w, h);
        if (w > 0.0f && h > 0.0f) {
            // The bezel is in pixels but drawRenderOutput takes fractions, so the region is
            // converted back and then applies to whichever picture that call picks.
            drawRenderOutput(0.0f, 0.0f, width, height,
                             ofRectangle(region.x / w, region.y / h, region.width / w, region.height / h));
        }
        return true;
    }

    // A box named by uid is drawn from its own output, so a running transition does not affect it.
    const RKbox* box = findBoxByUid(uid);
    if (!box || !box->outputFbo || !box->outputFbo->isAllocated()) return false;
    const ofFbo& fbo = *box->outputFbo;
    ofPushStyle();
    ofEnableAlphaBlending();
    ofSetColor(255);
    ofSetRectMode(OF_RECTMODE_CORNER);
    if (cropped) {
        const ofRectangle region = regionOf(fbo.getWidth(), fbo.getHeight());
        fbo.getTexture().drawSubsection(0.0f, 0.0f, width, height, region.x, region.y, region.width, region.height);
    } else {
        fbo.draw(0.0f, 0.0f, width, height);
    }
    ofPopStyle();
    return true;
}
