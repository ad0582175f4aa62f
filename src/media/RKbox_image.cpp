#include "media/RKbox_image.h"

#include "media/MediaBoxCommon.h"

void RKbox_image::setup(std::string dir, std::string name) {
    RKbox::setup(std::move(dir), std::move(name));
    addPlacementParameters(parameters);
    parameters.addBool(true, "strech");
    addScaleRatioParameter(parameters);
    tipo = int32_t(BoxKind::image);
}

void RKbox_image::update() {
    RKbox::update();
    render();
}

void RKbox_image::draw() { drawBoxWithPreview(*this); }

void RKbox_image::render() {
    if (!getOnoff() || !renderThisFrame) return;
    clearBoxOutput(*this);
}
