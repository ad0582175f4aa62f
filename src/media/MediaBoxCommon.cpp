/*
 * Builds common parameter rows and draws or clears a box's output framebuffer for the source box
 * kinds.
 */
#include "media/MediaBoxCommon.h"

#include "graph/BoxParameterList.h"
#include "graph/RKbox.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"

void addRangedFloat(BoxParameterList& parameters, float initialValue, const std::string& name, float lo, float hi,
                    bool bpmSyncAllowed) {
    parameters.addFloat(initialValue, name, bpmSyncAllowed);
    // The range setters work by index, and the row just appended is the last one.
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
    // The qualified call runs RKbox's own draw, so an override in a derived box can call this
    // function without recursing.
    box.RKbox::draw();
    // The chrome leaves the centre rectangle mode set, which centres the preview.
    if (box.fbo.isAllocated()) {
        box.fbo.draw(box.x, box.y + box.titleHeight / 2.0f - 3.0f, box.previewWidth, box.previewHeight);
    }
    box.drawOutlet();
}

void clearBoxOutput(RKbox& box, const ofColor& colour) {
    if (!box.fbo.isAllocated()) return;
    box.fbo.begin();
    ofClear(colour);
    box.fbo.end();
}

void addPlacementParameters(BoxParameterList& parameters) {
    // Rendering code looks these rows up by name, so the spelling must match there.
    for (const char* name : {"scalex", "scaley", "offsetx", "offsety"}) parameters.addFloat(0.5f, name, false);
}
