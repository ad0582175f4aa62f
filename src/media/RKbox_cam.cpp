#include "media/RKbox_cam.h"

#include <iostream>

#include "media/MediaBoxCommon.h"

void RKbox_cam::setup(std::string dir, std::string name) {
    RKbox::setup(std::move(dir), std::move(name));
    addPlacementParameters(parameters);
    parameters.addFloat(0.0f, "camaraindex", false);
    parameters.addBool(true, "strech");
    scaleRatioIndex = addScaleRatioParameter(parameters);
    tipo = int32_t(BoxKind::cam);
}

void RKbox_cam::update() {
    RKbox::update();
    if (renderThisFrame) render();
}

void RKbox_cam::draw() {
    RKbox::draw();
    if (fbo.isAllocated()) fbo.draw(x, y + titleHeight / 2.0f - 3.0f, previewWidth, previewHeight);
    drawOutlet();
}

void RKbox_cam::render() {
    if (!getOnoff()) return;
    clearBoxOutput(*this, ofColor(0, 0, 0, 255));
}

void RKbox_cam::clear() {
    RKbox::clear();
    std::cout << "CORRE CLEAR CAMARITA " << std::endl;
}
