#include "composition/RKbox_preset.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"

void RKbox_preset::setup(std::string dir, std::string name) {
    RKbox::setup(std::move(dir), std::move(name));
    tipo = int32_t(BoxKind::preset);
    shownIndex = targetIndex = -1;
    crossfadeRunning = false;
    if (!directory.empty() && ofFile::doesFileExist(directory)) {
        ofLogWarning("RKbox_preset") << "preset files cannot be read by this build yet; " << directory
                                     << " gives an empty group";
    }
}

void RKbox_preset::update() {
    RKbox::update();
    render();
}

void RKbox_preset::render() {
    if (passThroughBypass()) return;
    if (!getOnoff()) return;

    for (int32_t i = int32_t(children.size()) - 1; i >= 0; --i) {
        RKbox* child = children[size_t(i)];
        if (!child) continue;
        child->isActiveRender = isActiveRender && i == activerender;
        child->update();
    }

    if (children.empty() || activerender < 0 || activerender >= int32_t(children.size())) {
        setOnoff(false);
        return;
    }
    if (renderThisFrame) drawActiveRender();
}

void RKbox_preset::drawActiveRender() {
    if (activerender < 0 || activerender >= int32_t(children.size())) return;
    RKbox* active = children[size_t(activerender)];
    if (!active || !fbo.isAllocated()) return;
    // Without a cross-fade the active child is shown at once.
    shownIndex = activerender;
    targetIndex = -1;
    crossfadeRunning = false;

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(255, 255, 255, 255);
    fbo.begin();
    ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    ofDisableBlendMode();
    if (active->fbo.isAllocated()) active->fbo.draw(0.0f, 0.0f, fbo.getWidth(), fbo.getHeight());
    fbo.end();
    ofEnableAlphaBlending();
    ofPopStyle();
}

void RKbox_preset::draw() {
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(255);
    RKbox::draw();
    if (fbo.isAllocated()) fbo.draw(x, y + titleHeight * 0.5f - 3.0f, previewWidth, previewHeight);
    drawOutlet();
    drawInlets();
    ofSetColor(255);
}

void RKbox_preset::clear() {
    crossfadeRunning = false;
    shownIndex = targetIndex = -1;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!*it) continue;
        (*it)->clear();
        delete *it;
    }
    children.clear();
    exposedParams.clear();
    exposedParamOriginalIndices.clear();
    exposedInputs.clear();
    for (RKFbohandler& port : inlets) port.unlink();
    inlets.clear();
}

RKbox* RKbox_preset::findInnerBox(const std::string& name) const {
    for (RKbox* child : children) {
        if (child && child->nombre == name) return child;
    }
    return nullptr;
}

void RKbox_preset::resizeExposedParams(int32_t n) {
    const size_t rows = n > 0 ? size_t(n) : 0;
    exposedParams.assign(rows, {});
    exposedParamOriginalIndices.assign(rows, {});
    for (size_t r = 0; r < rows; ++r) {
        const RKbox* child = r < children.size() ? children[r] : nullptr;
        const size_t count = child ? size_t(child->parameters.size()) : 0;
        exposedParams[r].assign(count, false);
        exposedParamOriginalIndices[r].assign(count, {-1, -1});
    }
}

void RKbox_preset::insertExposedParamRow(int32_t row) {
    const size_t at = std::min(row > 0 ? size_t(row) : 0, exposedParams.size());
    const RKbox* child = row >= 0 && size_t(row) < children.size() ? children[size_t(row)] : nullptr;
    const size_t count = child ? size_t(child->parameters.size()) : 0;
    exposedParams.insert(exposedParams.begin() + std::ptrdiff_t(at), std::vector<bool>(count, false));
    const size_t atIndices = std::min(at, exposedParamOriginalIndices.size());
    exposedParamOriginalIndices.insert(exposedParamOriginalIndices.begin() + std::ptrdiff_t(atIndices),
                                       std::vector<std::pair<int32_t, int32_t>>(count, {-1, -1}));
}

void RKbox_preset::setExposedParam(int32_t row, int32_t bit, bool on) {
    if (row < 0 || size_t(row) >= exposedParams.size()) return;
    std::vector<bool>& bits = exposedParams[size_t(row)];
    if (bit < 0 || size_t(bit) >= bits.size()) return;
    bits[size_t(bit)] = on;
}
