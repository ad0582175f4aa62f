#include "media/MediaBoxCommon.h"

#include <algorithm>
#include <vector>

#include "graph/BoxParameterList.h"
#include "graph/RKbox.h"
#include "graph/PanelGeometry.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"

void addRangedFloat(BoxParameterList& parameters, float initialValue, const std::string& name, float lo, float hi,
                    bool bpmSyncAllowed) {
    parameters.addFloat(initialValue, name, bpmSyncAllowed);
    const int32_t index = parameters.size() - 1;
    parameters.setRangeMin(lo, index);
    parameters.setRangeMax(hi, index);
}

int32_t addScaleRatioParameter(BoxParameterList& parameters) {
    addRangedFloat(parameters, 1.0f, "scale ratio", 0.1f, 4.0f);
    return parameters.size() - 1;
}

void drawBoxWithPreview(RKbox& box) {
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(255);
    box.RKbox::draw();
    // The chrome leaves the centre rectangle mode set, which centres the preview.
    if (box.fbo.isAllocated()) {
        box.fbo.draw(box.x, box.y + box.titleHeight / 2.0f - 3.0f, box.previewWidth, box.previewHeight);
    }
    box.drawOutlet();
}

namespace {

constexpr size_t kPreviewStatusLines = 3;
constexpr float kPreviewStatusLineHeight = 14.0f;

}  // namespace

void drawPreviewStatus(const RKbox& box, const std::string& text, const ofColor& colour) {
    if (text.empty()) return;
    // Along the top of the preview, which is centred on (box x, box y + title
    // height / 2 - 3): the box index is written over its bottom.
    const float top = box.y + box.titleHeight / 2.0f - 3.0f - box.previewHeight / 2.0f;
    const float left = box.x - box.previewWidth / 2.0f;
    std::vector<std::string> lines = wrapTextToWidth(text, box.previewWidth - 6.0f, themeTextWidth);
    if (lines.size() > kPreviewStatusLines) {
        lines.resize(kPreviewStatusLines);
        lines.back() = fitTextWithDots(lines.back() + "...", box.previewWidth - 6.0f);
    }
    const float height = std::max(1.0f, float(lines.size())) * kPreviewStatusLineHeight + 4.0f;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(20, 25, 30, 220);
    ofDrawRectangle(left, top, box.previewWidth, height);
    if (p_font.isLoaded()) {
        ofSetColor(colour);
        for (size_t i = 0; i < lines.size(); ++i) {
            p_font.drawString(lines[i], left + 3.0f, top + float(i + 1) * kPreviewStatusLineHeight);
        }
    }
    ofPopStyle();
}

void clearBoxOutput(RKbox& box, const ofColor& colour) {
    if (!box.fbo.isAllocated()) return;
    box.fbo.begin();
    ofClear(colour);
    box.fbo.end();
}

void addPlacementParameters(BoxParameterList& parameters) {
    for (const char* name : {"scalex", "scaley", "offsetx", "offsety"}) parameters.addFloat(0.5f, name, false);
}
