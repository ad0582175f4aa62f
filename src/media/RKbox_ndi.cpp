#include "media/RKbox_ndi.h"

#include "media/MediaBoxCommon.h"

void RKbox_ndi::setup(std::string dir, std::string name) {
    (void)dir;
    RKbox::setup("ndiReceiver", std::move(name));
    addPlacementParameters(parameters);
    parameters.addBool(true, "strech");
    parameters.addFloat(0.0f, "reciever", false);
    scaleRatioIndex = addScaleRatioParameter(parameters);
    tipo = int32_t(BoxKind::ndi);
}

void RKbox_ndi::update() {
    RKbox::update();
    if (renderThisFrame) render();
}

void RKbox_ndi::draw() { drawBoxWithPreview(*this); }

void RKbox_ndi::render() {
    if (!getOnoff()) return;
    clearBoxOutput(*this);
}
