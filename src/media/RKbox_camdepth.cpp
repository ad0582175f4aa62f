#include "media/RKbox_camdepth.h"

void RKbox_camdepth::setup(std::string dir, std::string name) {
    RKbox::setup(std::move(dir), std::move(name));
    tipo = int32_t(BoxKind::camdepth);
    struct Row {
        const char* name;
        float value;
    };
    static constexpr Row kFloats[] = {
        {"camaraindex", 0.0f}, {"peso foco", 0.5f},   {"peso brillo", 0.5f},   {"peso vertical", 0.5f},
        {"radio", 0.25f},      {"contraste", 0.5f},   {"cerca", 0.0f},         {"lejos", 1.0f},
        {"suavizado", 0.6f},   {"bordes", 0.7f},      {"curva", 0.4f},         {"peso paralaje", 0.0f},
        {"peso aire", 0.0f},   {"retencion", 0.85f},  {"ganancia mov", 0.5f},
    };
    for (const Row& row : kFloats) parameters.addFloat(row.value, row.name, false);
    parameters.addBool(false, "colores");
    parameters.addBool(false, "invertir");
    parameters.addBool(true, "piso abajo");
    parameters.addBool(true, "espejo");
}

void RKbox_camdepth::update() {
    RKbox::update();
    render();
}

void RKbox_camdepth::draw() {
    RKbox::draw();
    if (fbo.isAllocated()) fbo.draw(x, y + titleHeight / 2.0f - 3.0f, previewWidth, previewHeight);
    drawOutlet();
}
