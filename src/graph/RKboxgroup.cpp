#include "graph/RKboxgroup.h"

#include <algorithm>

#include "graph/RKbox.h"

RKboxgroup::~RKboxgroup() { clear(); }

void RKboxgroup::setup(ofTrueTypeFont* font, int32_t* activeRenderIndex) {
    uiFont = font;
    activeRender = activeRenderIndex;
}

int32_t RKboxgroup::clampedActiveIndex() const {
    if (boxes.empty()) return -1;
    const int32_t index = activeRender ? *activeRender : 0;
    return std::clamp(index, 0, int32_t(boxes.size()) - 1);
}

void RKboxgroup::update() {
    const uint64_t start = ofGetMonotonicTimeNanos();
    const int32_t active = clampedActiveIndex();
    for (int32_t i = int32_t(boxes.size()) - 1; i >= 0; --i) {
        RKbox* box = boxes[size_t(i)];
        box->isActiveRender = i == active;
        box->update();
    }
    mainListMs = float(ofGetMonotonicTimeNanos() - start) / 1000000.0f;
    groupViewMs = 0.0f;
}

void RKboxgroup::addRootBox(RKbox* box) {
    if (box) boxes.push_back(box);
}

void RKboxgroup::clear() {
    for (RKbox* box : boxes) {
        box->clear();
        delete box;
    }
    boxes.clear();
}

RKbox* RKboxgroup::getActiveBox() {
    const int32_t active = clampedActiveIndex();
    return active < 0 ? nullptr : boxes[size_t(active)];
}

ofFbo* RKboxgroup::getActiveRenderFbo() {
    RKbox* box = getActiveBox();
    return box ? &box->fbo : nullptr;
}

RKbox* RKboxgroup::findBoxByUid(const std::string& uid) {
    if (uid.empty()) return nullptr;
    for (RKbox* box : boxes) {
        if (box->uid == uid) return box;
    }
    return nullptr;
}

RKbox* RKboxgroup::findBoxByName(const std::string& name) {
    for (RKbox* box : boxes) {
        if (box->nombre == name) return box;
    }
    return nullptr;
}

bool RKboxgroup::loadComposition(const std::string& path) {
    ofLogWarning("RKboxgroup") << "compositions cannot be read by this build yet; " << path << " was not loaded";
    return false;
}

bool RKboxgroup::saveComposition(const std::string& path) {
    ofLogWarning("RKboxgroup") << "compositions cannot be written by this build yet; nothing was saved to " << path;
    return false;
}

void RKboxgroup::drawMainOutput(float width, float height) { drawRenderOutputFull(width, height); }

void RKboxgroup::drawRenderOutputFull(float width, float height) {
    ofFbo* fbo = getActiveRenderFbo();
    if (fbo && fbo->isAllocated()) {
        ofPushStyle();
        ofSetRectMode(OF_RECTMODE_CORNER);
        ofSetColor(255);
        fbo->draw(0.0f, 0.0f, width, height);
        ofPopStyle();
    }
    static const bool trace = std::getenv("MORVANE_RENDER_TRACE") != nullptr;
    static uint64_t nextTraceMs = 0;
    if (trace && ofGetElapsedTimeMillis() >= nextTraceMs) {
        nextTraceMs = ofGetElapsedTimeMillis() + 1000;
        GLint vp[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, vp);
        const ofRectangle of = ofGetCurrentViewport();
        ofLogNotice("rendertrace") << "frame=" << ofGetFrameNum() << " asked=" << width << "x" << height
                                   << " ofGet=" << ofGetWidth() << "x" << ofGetHeight() << " glViewport=" << vp[0]
                                   << "," << vp[1] << " " << vp[2] << "x" << vp[3] << " ofViewport=" << of.x << ","
                                   << of.y << " " << of.width << "x" << of.height << " fbo="
                                   << (fbo ? fbo->getWidth() : 0.0f) << "x" << (fbo ? fbo->getHeight() : 0.0f)
                                   << " alloc=" << (fbo && fbo->isAllocated() ? 1 : 0)
                                   << " activerender=" << (activeRender ? *activeRender : 0)
                                   << " boxes=" << boxes.size() << " transitionSrc=0 lerp=0";
    }
}

void RKboxgroup::drawGraphEditor() {}

void RKboxgroup::resizeGraph(int, int) {}
