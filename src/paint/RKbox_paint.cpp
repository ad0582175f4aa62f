#include "paint/RKbox_paint.h"

#include "media/MediaBoxCommon.h"

void RKbox_paint::setup(std::string dir, std::string name) {
    RKbox::setup(std::move(dir), std::move(name));
    parameters.addFloat(1.0f, "opacity", false);
    parameters.addFloat(0.0f, "playhead", false);
    parameters.addBool(false, "scrub");
    tipo = int32_t(BoxKind::paint);
    addInputPort("reference");
    setInputPortsGeometry(x, y, outletSize, outletSize);
    placeInlets();
}

void RKbox_paint::placeInlets() {
    for (RKFbohandler& port : inlets) port.setPosition(x - w * 0.5f, y);
}

void RKbox_paint::update() {
    RKbox::update();
    placeInlets();
    if (renderThisFrame) render();
}

void RKbox_paint::draw() {
    drawBoxWithPreview(*this);
    drawInlets();
}

void RKbox_paint::render() {
    if (getBypass() || !getOnoff()) return;
    clearBoxOutput(*this);
}
