/*
 * Places a picture in a box's output framebuffer and records the values a rendering was made with,
 * so that two renderings can be compared. Parameters are read by name with fallbacks, which lets
 * boxes without some of the rows use the same functions.
 */
#include "media/MediaRenderStamp.h"

#include <cmath>

#include "graph/RKbox.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/gl/texture.h"

namespace {

float paramByName(const RKbox& box, const char* name, float fallback) {
    const int32_t index = box.parameters.indexOf(name);
    return index >= 0 ? box.parameters.getValue(index) : fallback;
}

}  // namespace

bool MediaRenderStamp::matches(const MediaRenderStamp& other) const {
    if (fitmode != other.fitmode || contentVersion != other.contentVersion) return false;
    for (size_t i = 0; i < values.size(); ++i) {
        // Floats match within a small tolerance, while the fit mode and content version must be
        // equal.
        if (std::fabs(values[i] - other.values[i]) > 0.000001f) return false;
    }
    return true;
}

MediaRenderStamp makeMediaRenderStamp(const RKbox& box, int32_t fitmode, float mediaWidth, float mediaHeight,
                                      uint64_t contentVersion) {
    MediaRenderStamp stamp;
    stamp.fitmode = fitmode;
    // The fallbacks equal those in mediaRectForBox, so a missing row counts as the same value in
    // both.
    stamp.values = {paramByName(box, "scalex", 0.5f),
                    paramByName(box, "scaley", 0.5f),
                    paramByName(box, "offsetx", 0.5f),
                    paramByName(box, "offsety", 0.5f),
                    paramByName(box, "scale ratio", 1.0f),
                    float(renderWidth),
                    float(renderHeight),
                    mediaWidth,
                    mediaHeight};
    stamp.contentVersion = contentVersion;
    return stamp;
}

bool strechToggle(const RKbox& box) {
    const int32_t index = box.parameters.indexOf("strech");
    // A box without the row counts as stretched.
    return index < 0 || box.parameters.getBool(index);
}

void applyStrechRule(RKbox& box, MediaTransport& transport, bool& rememberedStrech) {
    const int32_t index = box.parameters.indexOf("strech");
    if (index < 0) return;
    const bool toggle = box.parameters.getBool(index);
    // A toggle changed since the last call wins and sets the fit mode; otherwise the toggle
    // follows the fit mode. If the mode went from Stretch to Custom elsewhere, the toggle and the
    // remembered value both become false, so the next call does not mistake this for a user's
    // change.
    if (toggle != rememberedStrech) {
        transport.fitmode = int32_t(toggle ? MediaFitMode::Stretch : MediaFitMode::Custom);
    }
    box.parameters.setBool(transport.fitmode == int32_t(MediaFitMode::Stretch), index);
    rememberedStrech = box.parameters.getBool(index);
}

ofRectangle mediaRectForBox(const RKbox& box, int32_t fitmode, float mediaWidth, float mediaHeight,
                            float manualWidthFactor) {
    return fitMediaRect(mediaWidth, mediaHeight, float(renderWidth), float(renderHeight), fitmode,
                        paramByName(box, "scalex", 0.5f), paramByName(box, "scaley", 0.5f),
                        paramByName(box, "offsetx", 0.5f), paramByName(box, "offsety", 0.5f),
                        paramByName(box, "scale ratio", 1.0f), manualWidthFactor);
}

void drawMediaIntoOutput(RKbox& box, const ofTexture* texture, const ofRectangle& rect) {
    if (!box.fbo.isAllocated()) return;
    ofPushStyle();
    box.fbo.begin();
    // The clear comes before the texture check, so a missing texture leaves the output transparent
    // instead of showing the previous picture.
    ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    ofSetColor(255, 255, 255, 255);
    ofSetRectMode(OF_RECTMODE_CORNER);
    // Without blending, the texture's alpha is written to the output as it is.
    ofDisableBlendMode();
    if (texture && texture->isAllocated()) texture->draw(rect);
    box.fbo.end();
    ofPopStyle();
    // Alpha blending is switched on after the style is restored, whatever the state was before the
    // call.
    ofEnableAlphaBlending();
}
