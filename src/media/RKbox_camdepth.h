#pragma once
// Box kind 12: a depth picture estimated from one capture device, drawn by a
// shader pass with motion feedback. Until capture lands the box holds no source
// and renders nothing; its nineteen parameters are those compositions store.
//
// Main thread only (OpenGL).

#include <string>

#include "graph/RKbox.h"

class RKbox_camdepth : public RKbox {
public:
    RKbox_camdepth() = default;

    // Base setup; kind 12; the nineteen parameters: fifteen floats in 0..1, then
    // the toggles colores, invertir (off), piso abajo and espejo (on).
    void setup(std::string directory, std::string name) override;
    // Base update, then render.
    void update() override;
    // As the camera box: chrome, preview, outlet.
    void draw() override;
    // Nothing: without a camera frame the output keeps what it held.
    void render() override {}
};
