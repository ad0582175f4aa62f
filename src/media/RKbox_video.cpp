#include "media/RKbox_video.h"

#include "media/MediaBoxCommon.h"

void RKbox_video::setup(std::string dir, std::string name) {
    RKbox::setup(std::move(dir), std::move(name));
    addPlacementParameters(parameters);
    parameters.addBool(true, "strech");
    parameters.addFloat(0.25f, "speed", false);
    parameters.addFloat(0.0f, "position", false);
    parameters.addBool(true, "play");
    addScaleRatioParameter(parameters);
    tipo = int32_t(BoxKind::video);
}

void RKbox_video::update() {
    RKbox::update();
    render();
}

void RKbox_video::draw() {
    RKbox::draw();
    if (fbo.isAllocated()) fbo.draw(x, y + titleHeight / 2.0f - 3.0f, previewWidth, previewHeight);
    drawOutlet();
}

void RKbox_video::render() {
    if (!getOnoff() || !renderThisFrame) return;
    clearBoxOutput(*this);
}
