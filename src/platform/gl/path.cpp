/*
 * Builds sub-paths point by point and draws them as a stencil fill, a stroke or both. Points go to
 * the last sub-path while open_ is set; once it is cleared, current() begins another for the next
 * point. Geometry edits drop the cached 2D contours, which are rebuilt when next asked for.
 */
#include "platform/gl/path.h"

#include "platform/gl/graphics.h"

void ofPath::moveTo(float x, float y, float z) {
    subPaths_.emplace_back();
    subPaths_.back().addVertex(x, y, z);
    open_ = true;
    changed();
}

ofPolyline& ofPath::current() {
    if (!open_) {
        // After close() the pen is back at the closed sub-path's first point.
        glm::vec3 start(0.0f);
        // Only a closed sub-path hands on its start: after closing (0,0), (10,0), (10,10), a
        // lineTo(5,5) gives a new one holding (0,0), (5,5); after newSubPath() it would hold just
        // (5,5).
        const bool restart = !subPaths_.empty() && subPaths_.back().isClosed() && !subPaths_.back().empty();
        // Copied out first, as emplace_back may move the elements and makes back() the new, empty
        // sub-path.
        if (restart) start = subPaths_.back()[0];
        subPaths_.emplace_back();
        if (restart) subPaths_.back().addVertex(start);
        open_ = true;
    }
    return subPaths_.back();
}

void ofPath::lineTo(float x, float y, float z) {
    current().addVertex(x, y, z);
    changed();
}

void ofPath::bezierTo(const glm::vec3& cp1, const glm::vec3& cp2, const glm::vec3& to) {
    current().bezierTo(cp1, cp2, to, curveResolution_);
    changed();
}

void ofPath::close() {
    if (open_ && !subPaths_.empty()) subPaths_.back().close();
    open_ = false;
    changed();
}

// No points change, so the cached contours stay valid.
void ofPath::newSubPath() { open_ = false; }

void ofPath::clear() {
    subPaths_.clear();
    open_ = false;
    changed();
}

void ofPath::translate(const glm::vec2& offset) {
    for (ofPolyline& p : subPaths_) {
        for (glm::vec3& v : p) v += glm::vec3(offset, 0.0f);
    }
    changed();
}

// Scales the flattened points about the origin: a curve added as 20 pieces still has 20 when made
// ten times larger.
void ofPath::scale(float x, float y) {
    for (ofPolyline& p : subPaths_) {
        for (glm::vec3& v : p) {
            v.x *= x;
            v.y *= y;
        }
    }
    changed();
}

void ofPath::setFilled(bool filled) {
    filled_ = filled;
    // An unfilled path with no stroke would draw nothing at all.
    if (!filled_ && strokeWidth_ <= 0.0f) strokeWidth_ = 1.0f;
}

void ofPath::setColor(const ofColor& color) {
    fillColor_ = color;
    strokeColor_ = color;
}

void ofPath::setPolyWindingMode(ofPolyWindingMode mode) {
    winding_ = mode;
    changed();
}

// The reference is to the cache, so the first call after a change replaces what it holds.
const std::vector<std::vector<glm::vec2>>& ofPath::getFillContours() const {
    if (!contoursValid_) {
        contours_.clear();
        contours_.reserve(subPaths_.size());
        for (const ofPolyline& p : subPaths_) {
            std::vector<glm::vec2> contour;
            contour.reserve(p.size());
            for (const glm::vec3& v : p) contour.emplace_back(v.x, v.y);
            contours_.push_back(std::move(contour));
        }
        contoursValid_ = true;
    }
    return contours_;
}

void ofPath::draw() const {
    // Only colour and line width change here; blend and stencil state set by
    // the caller (also through raw GL) stay as they are.
    const ofColor savedColor = ofGetStyle().color;
    const float savedWidth = ofGetStyle().lineWidth;
    // The fill goes first so that the stroke lies over its edge.
    if (filled_) {
        if (useShapeColor_) ofSetColor(fillColor_);
        morvane::gl::fillPolygons(getFillContours(), winding_);
    }
    if (hasOutline()) {
        if (useShapeColor_) ofSetColor(strokeColor_);
        ofSetLineWidth(strokeWidth_);
        for (const ofPolyline& p : subPaths_) p.draw();
        ofSetLineWidth(savedWidth);
    }
    ofSetColor(savedColor);
}

void ofPath::draw(float x, float y) const {
    ofPushMatrix();
    ofTranslate(x, y);
    draw();
    ofPopMatrix();
}
