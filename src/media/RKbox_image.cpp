#include "media/RKbox_image.h"

#include "media/MediaBoxCommon.h"

void RKbox_image::setup(std::string dir, std::string name) {
    RKbox::setup(std::move(dir), std::move(name));
    parameters.addFloat(0.5f, "scalex", false);
    parameters.addFloat(0.5f, "scaley", false);
    parameters.addFloat(0.5f, "offsetx", false);
    parameters.addFloat(0.5f, "offsety", false);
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
