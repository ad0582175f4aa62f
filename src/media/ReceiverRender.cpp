/*
 * Gives the receiver boxes their parameters, turns a fraction into a sender number, keeps a
 * texture of the incoming size within the memory budget, and draws that texture into the box's
 * output. The functions keep no state of their own: the box, texture and claim belong to the
 * caller. The drawing reads parameters by fixed index, so the parameters must have been added
 * first and in the order used here.
 */
#include "media/ReceiverRender.h"

#include <algorithm>
#include <cmath>

#include "graph/RKbox.h"
#include "graph/rk_constants.h"
#include "media/MediaBoxCommon.h"
#include "platform/gl/graphics.h"
#include "platform/gl/texture.h"

int32_t addReceiverParameters(RKbox& box) {
    addPlacementParameters(box.parameters);
    box.parameters.addBool(true, "strech");
    // The order of these calls fixes the indices that the kReceiver constants name, so a parameter
    // put in between shifts the ones after it.
    box.parameters.addFloat(0.0f, "reciever", false);
    return addScaleRatioParameter(box.parameters);
}

int32_t receiverIndex(float reciever, int32_t senderCount) {
    const double v = std::trunc(double(reciever) * double(senderCount));
    // A NaN or infinite product gives 0, and the clamp keeps the cast within int32 range. 0.5 over
    // 3 senders is 1.5, which gives 1.
    if (!std::isfinite(v)) return 0;
    return int32_t(std::clamp(v, -1.0e9, 1.0e9));
}

bool allocateReceivedTexture(const RKbox& box, ofTexture& texture, GpuMemoryClaim& memory, int width, int height,
                             const std::string& module) {
    const std::string what =
        "box " + box.nombre + "'s " + std::to_string(width) + "x" + std::to_string(height) + " received picture";
    // The claim comes before the allocation, so a refused size never reaches the GPU.
    if (!memory.claim(GpuMemoryUse::Render, gpuSurfaceBytes(width, height, 4), what, module,
                      "the box shows no picture")) {
        texture.clear();
        return false;
    }
    if (!texture.isAllocated() || int(texture.getWidth()) != width || int(texture.getHeight()) != height) {
        texture.allocate(width, height, GL_RGBA);
        if (!texture.isAllocated()) {
            memory.allocationFailed(what, module, "the box shows no picture");
            return false;
        }
    }
    return true;
}

void renderReceivedPicture(RKbox& box, const ofTexture& texture, int32_t scaleRatioIndex) {
    if (!box.getOnoff() || !box.fbo.isAllocated()) return;
    const BoxParameterList& p = box.parameters;
    const float W = float(renderWidth);
    const float H = float(renderHeight);
    const float zoom = scaleRatioIndex >= 0 ? p.getValue(scaleRatioIndex) : 1.0f;
    const float z = std::clamp(zoom, 0.1f, 4.0f);

    ofPushStyle();
    box.fbo.begin();
    ofSetColor(255);
    ofSetRectMode(OF_RECTMODE_CORNER);
    // With strech on and no texture, the output keeps its earlier picture; with it off, it turns
    // black.
    if (p.getBool(kReceiverStrech)) {
        if (texture.isAllocated()) texture.draw((W - W * zoom) / 2.0f, (H - H * zoom) / 2.0f, W * zoom, H * zoom);
    } else {
        ofClear(0.0f, 0.0f, 0.0f, 255.0f);
        const float w = p.getValue(kReceiverScaleX) * W * z;
        const float h = p.getValue(kReceiverScaleY) * H * z;
        // With W 1920 and w 960, offset 0 gives x = -960, 0.5 gives 480 and 1 gives 1920.
        const float x = (2.0f * p.getValue(kReceiverOffsetX) - 1.0f) * (W + w) / 2.0f + (W - w) / 2.0f;
        const float y = (2.0f * p.getValue(kReceiverOffsetY) - 1.0f) * (H + h) / 2.0f + (H - h) / 2.0f;
        if (texture.isAllocated()) texture.draw(x, y, w, h);
    }
    box.fbo.end();
    ofPopStyle();
}
