// The node editor's drawing: the viewed list (the root list, or the children
// of the group the path leads to) under the zoom and pan transform, with its
// links, the marquee and every highlight, then the panels that sit on top of
// the graph in window coordinates.
//
// While the boxes are drawn the UI mouse is the pointer in graph coordinates,
// so that every hover and click test made by a box while it draws (its
// toggles, its title, its ports) happens in the box's own coordinates.
#include <algorithm>
#include <cmath>

#include "composition/RKbox_preset.h"
#include "editor/BoxExtent.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/gl/bitmap_font.h"
#include "platform/gl/graphics.h"
#include "platform/gl/mesh.h"
#include "platform/log.h"
#include "platform/utils.h"
#include "platform/time.h"
#include "platform/window.h"

namespace {

// Every CueChange bit but Active.
constexpr int32_t kCueMarksShown = ~CueChange::Active;

}  // namespace

ofRectangle boxDrawnExtent(const RKbox& box) {
    // The selection ring (1.22 times the box, 2 lower, 3 wide) is the widest
    // part round a large box; the inlets on its left edge (a hovered one grows
    // to 15 across its middle), the outlet on its right edge and the
    // multiple-selection ring (7 out, 4 wide) reach further round a small one.
    const float halfW = std::max(0.61f * box.w + 2.0f, 0.5f * box.w + 24.0f);
    const float halfH = std::max(0.61f * box.h + 4.0f, 0.5f * box.h + 12.0f);
    return ofRectangle(box.x - halfW, box.y - halfH, 2.0f * halfW, 2.0f * halfH + 2.0f);
}

glm::vec2 RKboxgroup::graphToScreen(const glm::vec2& p) const { return viewZoom * p + viewPan; }

// ---- The graph ----

void RKboxgroup::drawGraphEditor() {
    const bool groupView = !groupPath.empty();
    RKbox_preset* shown = groupView ? getActivePreset() : nullptr;
    std::vector<RKbox*>& list = shown ? shown->children : boxes;
    const int32_t count = int32_t(list.size());

    int32_t activeIndex = -1;
    if (!shown) {
        activeIndex = activeRenderIndexRef ? *activeRenderIndexRef : -1;
        if (isViewingCuedList() && cue.targetIndex >= 0 && cue.targetIndex < count) activeIndex = cue.targetIndex;
    } else if (const RKbox_preset* draft = getActiveDraftPreset()) {
        activeIndex = draft->activerender;
    } else {
        activeIndex = shown->activerender;
    }
    const int32_t selectedIndex = shown ? gIdx : openNum;

    // Everything below restores the style it found (the boxes leave the rect
    // mode at centre), so that the frame's later drawers and renders start clean.
    ofPushStyle();
    ofPushMatrix();
    ofTranslate(viewPan.x, viewPan.y);
    ofScale(viewZoom, viewZoom, 1.0f);
    setMouseOverride(screenToGraph(float(ofGetMouseX()), float(ofGetMouseY())));

    // The paint editor's body is painted over opaquely later in the frame: a
    // box that lies wholly under it would be drawn for nothing.
    const ofRectangle cover = isEditingPaintBox() ? paintPanelOpaqueRect() : ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const auto covered = [&](const RKbox& box) {
        if (cover.width <= 0.0f || cover.height <= 0.0f) return false;
        if (box.linkDragging) return false;
        const ofRectangle extent = boxDrawnExtent(box);
        const glm::vec2 a = graphToScreen({extent.x, extent.y});
        const glm::vec2 b = graphToScreen({extent.getRight(), extent.getBottom()});
        return std::min(a.x, b.x) >= cover.x && std::max(a.x, b.x) <= cover.getRight() &&
               std::min(a.y, b.y) >= cover.y && std::max(a.y, b.y) <= cover.getBottom();
    };
    {
        // Each box draws a dozen shapes, texts and pictures; kept together,
        // the frames, ports, titles and outlets of every box go to GL as a
        // handful of draws instead of a dozen per box. A preview that did
        // not change since the last frame is read from the kept layer,
        // one texel per pixel, instead of scaled down from its box's picture.
        ofScopedKeptPictures keptPreviews;
        ofScopedDrawBatch batch;
        drawListLinks(list);
        drawMarquee();
        for (int32_t i = 0; i < count; ++i) {
            RKbox* box = list[size_t(i)];
            if (!box || covered(*box)) continue;
            drawViewedBox(*box, i, activeIndex, selectedIndex, shown != nullptr, shown);
        }
    }

    clearMouseOverride();
    ofPopMatrix();

    drawGroupBreadcrumb();
    drawInspectorPanel();
    drawGalleryDurationSlider();
    drawCuePanel();
    drawMappingPanel();
    drawPaintEditor();
    ofPopStyle();
}

void RKboxgroup::drawLinks() { drawListLinks(boxes); }

void RKboxgroup::drawListLinks(std::vector<RKbox*>& list) {
    const bool groupView = &list != &boxes;
    const RKbox_preset* draftPreset = groupView ? getActiveDraftPreset() : nullptr;
    const bool throughDrafts = isCueDraftMode() && (groupView ? draftPreset != nullptr : isViewingCuedList());
    const glm::vec2 pointer(getUiMouseX(), getUiMouseY());
    const int32_t count = int32_t(list.size());

    ofMesh lines;
    lines.setMode(OF_PRIMITIVE_LINES);
    for (int32_t i = count - 1; i >= 0; --i) {
        RKbox* source = list[size_t(i)];
        if (!source) continue;
        const glm::vec3 outletDot(source->outletX + source->outletSize * 0.5f, source->outletY, 0.0f);
        for (int32_t t = count - 1; t >= 0; --t) {
            RKbox* target = list[size_t(t)];
            if (!target) continue;
            const RKbox* reader = target;
            if (throughDrafts) {
                const RKbox* draft = nullptr;
                if (!groupView) {
                    draft = findCueDraft(t);
                } else if (t < int32_t(draftPreset->children.size())) {
                    draft = draftPreset->children[size_t(t)];
                }
                if (draft) reader = draft;
            }
            const int32_t inlets = std::min(reader->getInletCount(), target->getInletCount());
            for (int32_t j = inlets - 1; j >= 0; --j) {
                const RKFbohandler& input = reader->inlets[size_t(j)];
                if (!input.connected || !input.sourceName || *input.sourceName != source->nombre) continue;
                // An input the shown group offers as its own inlet draws no line.
                if (groupView && isInputExposed(target, j)) continue;
                const RKFbohandler& at = target->inlets[size_t(j)];
                const glm::vec2 towards = source->linkDragging ? pointer : glm::vec2(at.x, at.y);
                source->outletAngle = std::atan2(towards.y - source->outletY, towards.x - source->outletX);
                lines.addVertex(glm::vec3(at.x, at.y, 0.0f));
                lines.addVertex(outletDot);
            }
        }
    }
    if (lines.getNumVertices() == 0) return;
    ofSetLineWidth(2.0f);
    lines.draw();
}

void RKboxgroup::drawMarquee() const {
    if (!nodeGesture.rubberBandActive) return;
    const glm::vec2 centre = (nodeGesture.marqueeAnchor + nodeGesture.marqueeCorner) * 0.5f;
    const glm::vec2 size = glm::abs(nodeGesture.marqueeCorner - nodeGesture.marqueeAnchor);
    ofSetRectMode(OF_RECTMODE_CENTER);
    ofFill();
    ofSetColor(0, 175, 190, 45);
    ofDrawRectangle(centre.x, centre.y, size.x, size.y);
    ofNoFill();
    ofSetLineWidth(2.0f);
    ofSetColor(0, 175, 190, 210);
    ofDrawRectangle(centre.x, centre.y, size.x, size.y);
    ofFill();
    ofSetLineWidth(1.0f);
    ofSetRectMode(OF_RECTMODE_CORNER);
}

void RKboxgroup::drawViewedBox(RKbox& box, int32_t index, int32_t activeIndex, int32_t selectedIndex, bool groupView,
                               RKbox_preset* shownPreset) {
    (void)shownPreset;
    const float cx = box.x, cy = box.y, w = box.w, h = box.h;
    ofSetRectMode(OF_RECTMODE_CENTER);
    if (index == activeIndex) {
        ofFill();
        ofSetColor(74, 214, 140, 210);
        ofDrawRectRounded(cx, cy + 2.0f, 1.1f * w, 1.1f * h, 10.0f);
    }

    const bool togglesTakeInput = groupView || !nodeGesture.rubberBandActive;
    box.onoff.enabled = togglesTakeInput;
    box.bypass.enabled = togglesTakeInput;

    // A box of the cued list is drawn with its draft's toggles and a tint, so
    // that a click on a toggle changes only the draft.
    const RKbox_preset* draftPreset = groupView ? getActiveDraftPreset() : nullptr;
    const bool throughCue = isCueActive() && (groupView ? (isCueDraftMode() && draftPreset) : isViewingCuedList());
    if (!throughCue) {
        box.draw();
    } else {
        RKbox* draft = nullptr;
        if (!groupView) {
            draft = findCueDraft(index);
        } else if (index < int32_t(draftPreset->children.size())) {
            draft = draftPreset->children[size_t(index)];
        }
        if (!draft) {
            box.chromeOverride = false;
            box.draw();
        } else {
            const int32_t flagsIndex = groupView ? groupPath.front() : index;
            const bool changed = (getCueChangeFlags(flagsIndex) & kCueMarksShown) != 0;
            box.chromeOverride = true;
            box.chromeOutline = changed ? ofColor(0, 175, 190, 255) : ofColor(0, 135, 150, 225);
            box.chromeFill = changed ? ofColor(0, 65, 75, 245) : ofColor(0, 65, 75, 200);
            const bool liveOnoff = box.getOnoff();
            const bool liveBypass = box.getBypass();
            const bool draftOnoff = draft->getOnoff();
            const bool draftBypass = draft->getBypass();
            box.setOnoff(draftOnoff);
            box.setBypass(draftBypass);
            box.draw();
            box.chromeOverride = false;
            const bool clickedOnoff = box.getOnoff() != draftOnoff;
            const bool clickedBypass = box.getBypass() != draftBypass;
            if (clickedOnoff) draft->setOnoff(box.getOnoff());
            if (clickedBypass) draft->setBypass(box.getBypass());
            if (clickedOnoff || clickedBypass) markCueChange(flagsIndex, CueChange::Pause);
            box.setOnoff(liveOnoff);
            box.setBypass(liveBypass);
        }
    }
    // Over whatever the kind drew of its preview; the live box's note, also
    // while its draft's toggles are shown.
    box.drawNodeStatus();
    box.drawHitboxes();

    if (isMultiSelected(index)) {
        ofPushStyle();
        ofSetRectMode(OF_RECTMODE_CENTER);
        ofNoFill();
        ofSetLineWidth(4.0f);
        ofSetColor(0, 175, 190, 255);
        ofDrawRectRounded(cx, cy, w + 14.0f, h + 14.0f, 10.0f);
        ofPopStyle();
    }
    if (index == selectedIndex) {
        ofPushStyle();
        ofSetRectMode(OF_RECTMODE_CENTER);
        ofNoFill();
        ofSetLineWidth(3.0f);
        ofSetColor(0, 175, 190, 255);
        ofDrawRectRounded(cx, cy + 2.0f, 1.22f * w, 1.22f * h, 10.0f);
        ofPopStyle();
    }
    // A box added while the cue is open did not exist when the cue was taken.
    if (!groupView && isViewingCuedList() && isCueNewBox(index)) {
        ofPushStyle();
        ofSetRectMode(OF_RECTMODE_CENTER);
        ofFill();
        ofSetColor(12, 16, 20, 230);
        ofDrawRectangle(cx - w / 2.0f + 6.0f, cy + 8.0f, 30.0f, 13.0f);
        ofSetColor(0, 175, 190);
        ofDrawBitmapString("NEW", cx - w / 2.0f + 9.0f, cy + 19.0f);
        ofPopStyle();
    }
    ofSetColor(255);
    ofDrawBitmapString(ofToString(index), cx, cy + h / 2.0f - 8.0f);
}

// ---- Window resize ----

void RKboxgroup::resizeGraph(int width, int height) {
    ofConsole("RESIZE");
    ofConsole("w " + ofToString(width));
    ofConsole("h " + ofToString(height));
    inspector.inspectorRowHeight = 30.0f;
    inspector.inspectorCenterX = float(width) - inspector.inspectorWidth / 2.0f;
    inspector.inspectorCenterY = inspector.inspectorHeight / 2.0f;
    inspector.inspectorHeight = 0.0f;
    layoutInspectorButtons();
    setupGalleryDurationSlider();
    clampCuePanel();
    clampMappingPanel();
    setControllers();
}
