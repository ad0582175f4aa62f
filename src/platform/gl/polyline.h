#pragma once
// A line through points, open or closed. Geometry needs no GL; draw() does
// (main thread, GL context current).

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/rectangle.h"

class ofPolyline {
public:
    ofPolyline() = default;
    explicit ofPolyline(const std::vector<glm::vec3>& vertices) : points_(vertices) {}

    void addVertex(float x, float y, float z = 0.0f) { points_.emplace_back(x, y, z); }
    void addVertex(const glm::vec3& p) { points_.push_back(p); }
    void addVertex(const glm::vec2& p) { points_.emplace_back(p.x, p.y, 0.0f); }
    void addVertices(const std::vector<glm::vec3>& ps) { points_.insert(points_.end(), ps.begin(), ps.end()); }
    void lineTo(float x, float y, float z = 0.0f) { addVertex(x, y, z); }
    void lineTo(const glm::vec3& p) { addVertex(p); }
    void lineTo(const glm::vec2& p) { addVertex(p); }
    // Cubic curve from the last vertex through two control points to `to`,
    // added as `curveResolution` straight pieces (the end point included). With
    // no vertex yet the curve starts at the first control point.
    void bezierTo(const glm::vec3& cp1, const glm::vec3& cp2, const glm::vec3& to, int curveResolution = 20);
    void bezierTo(float cx1, float cy1, float cx2, float cy2, float x, float y, int curveResolution = 20) {
        bezierTo({cx1, cy1, 0.0f}, {cx2, cy2, 0.0f}, {x, y, 0.0f}, curveResolution);
    }

    // A closed polyline has an edge from its last vertex back to the first.
    void close() { closed_ = true; }
    void setClosed(bool closed) { closed_ = closed; }
    bool isClosed() const { return closed_; }

    void clear() { points_.clear(); }
    size_t size() const { return points_.size(); }
    bool empty() const { return points_.empty(); }
    std::vector<glm::vec3>& getVertices() { return points_; }
    const std::vector<glm::vec3>& getVertices() const { return points_; }
    glm::vec3& operator[](size_t i) { return points_[i]; }
    const glm::vec3& operator[](size_t i) const { return points_[i]; }
    std::vector<glm::vec3>::iterator begin() { return points_.begin(); }
    std::vector<glm::vec3>::iterator end() { return points_.end(); }
    std::vector<glm::vec3>::const_iterator begin() const { return points_.begin(); }
    std::vector<glm::vec3>::const_iterator end() const { return points_.end(); }

    // Smallest rectangle holding every vertex (x and y); a zero rectangle when empty.
    ofRectangle getBoundingBox() const;

    // Even-odd crossing rule over the vertices, with the edge from the last
    // vertex to the first whether or not the polyline is closed. A horizontal
    // ray to the right of the point crosses an edge (x1, y1)-(x2, y2) when
    // min(y1, y2) < y <= max(y1, y2), x <= max(x1, x2), y1 != y2, and x1 == x2 or
    // x is at most the edge's x at height y.
    static bool inside(float x, float y, const ofPolyline& polyline);
    bool inside(float x, float y) const { return inside(x, y, *this); }
    bool inside(const glm::vec2& p) const { return inside(p.x, p.y, *this); }

    // Draws the line in the current colour and line width.
    void draw() const;

private:
    std::vector<glm::vec3> points_;
    bool closed_ = false;
};
