/*
 * Stores a rectangle as a corner and a signed size, and answers geometry questions about it. Sizes
 * may be negative, so the stored corner need not be the top-left one. The edge getters sort this
 * out on each call, and the hit test, overlap, intersection and union are built on them rather
 * than on the raw fields.
 */
#pragma once
// Axis-aligned rectangle: x, y is the top-left corner in the default corner mode.

#include <algorithm>
#include <cmath>
#include <glm/vec2.hpp>

class ofRectangle {
public:
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    ofRectangle() = default;
    ofRectangle(float px, float py, float w, float h) : x(px), y(py), width(w), height(h) {}

    void set(float px, float py, float w, float h) { x = px; y = py; width = w; height = h; }
    void setPosition(float px, float py) { x = px; y = py; }
    void setSize(float w, float h) { width = w; height = h; }
    // Moves the rectangle so that its centre is at (cx, cy).
    void setFromCenter(float cx, float cy, float w, float h) { set(cx - w * 0.5f, cy - h * 0.5f, w, h); }

    float getX() const { return x; }
    float getY() const { return y; }
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    // With x = 10 and width = -4, left is 6 and right is 10, while getX() still answers 10.
    float getLeft() const { return std::min(x, x + width); }
    float getRight() const { return std::max(x, x + width); }
    float getTop() const { return std::min(y, y + height); }
    float getBottom() const { return std::max(y, y + height); }
    float getMinX() const { return getLeft(); }
    float getMaxX() const { return getRight(); }
    float getMinY() const { return getTop(); }
    float getMaxY() const { return getBottom(); }
    glm::vec2 getPosition() const { return {x, y}; }
    glm::vec2 getCenter() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float getArea() const { return std::abs(width * height); }

    // Edges included, as openFrameworks-style hit tests expect.
    bool inside(float px, float py) const { return px >= getMinX() && py >= getMinY() && px <= getMaxX() && py <= getMaxY(); }
    bool inside(const glm::vec2& p) const { return inside(p.x, p.y); }
    // Strict comparisons: rectangles that only share an edge do not intersect, although inside()
    // accepts points on that edge.
    bool intersects(const ofRectangle& o) const {
        return getMinX() < o.getMaxX() && getMaxX() > o.getMinX() && getMinY() < o.getMaxY() && getMaxY() > o.getMinY();
    }
    ofRectangle getIntersection(const ofRectangle& o) const {
        const float l = std::max(getMinX(), o.getMinX()), r = std::min(getMaxX(), o.getMaxX());
        const float t = std::max(getMinY(), o.getMinY()), b = std::min(getMaxY(), o.getMaxY());
        // No overlap, or mere touching, gives the default rectangle at the origin, not an empty
        // one at the contact point.
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
    // An empty rectangle still counts by its position: {} joined with {10, 10, 5, 5} gives {0, 0,
    // 15, 15}.
    ofRectangle getUnion(const ofRectangle& o) const {
        const float l = std::min(getMinX(), o.getMinX()), r = std::max(getMaxX(), o.getMaxX());
        const float t = std::min(getMinY(), o.getMinY()), b = std::max(getMaxY(), o.getMaxY());
        return {l, t, r - l, b - t};
    }
    void scaleFromCenter(float s) { setFromCenter(getCenter().x, getCenter().y, width * s, height * s); }
    void translate(float dx, float dy) { x += dx; y += dy; }
    // Covers the same area with non-negative sizes: {10, 0, -4, 2} becomes {6, 0, 4, 2}. The
    // arguments are computed before set() overwrites any field.
    void standardize() { set(getMinX(), getMinY(), std::abs(width), std::abs(height)); }

    // Compares stored fields exactly, without tolerance, so the two forms of one area above are
    // unequal until standardized.
    bool operator==(const ofRectangle& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const ofRectangle& o) const { return !(*this == o); }
};
