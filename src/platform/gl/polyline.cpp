/*
 * Builds and measures a line kept as one growing list of points: curves are flattened into it as
 * they are added, so bounds, hit test and drawing see only straight edges.
 */
#include "platform/gl/polyline.h"

#include <algorithm>

#include "platform/gl/renderer.h"

void ofPolyline::bezierTo(const glm::vec3& cp1, const glm::vec3& cp2, const glm::vec3& to, int curveResolution) {
    // Copied by value, since the push_back calls below may reallocate the vector and would leave a
    // reference dangling.
    const glm::vec3 from = points_.empty() ? cp1 : points_.back();
    if (points_.empty()) points_.push_back(from);
    const int steps = std::max(1, curveResolution);
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        const float u = 1.0f - t;
        points_.push_back(u * u * u * from + 3.0f * u * u * t * cp1 + 3.0f * u * t * t * cp2 + t * t * t * to);
    }
}

ofRectangle ofPolyline::getBoundingBox() const {
    if (points_.empty()) return {};
    // Seeding from the first point, not zero, keeps the origin out of the box.
    float minX = points_[0].x, maxX = points_[0].x, minY = points_[0].y, maxY = points_[0].y;
    for (const glm::vec3& p : points_) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool ofPolyline::inside(float x, float y, const ofPolyline& polyline) {
    const auto& ps = polyline.points_;
    const size_t n = ps.size();
    bool in = false;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3& a = ps[i];
        const glm::vec3& b = ps[(i + 1) % n];
        // The half-open y range counts a shared vertex once: at y = 5, edge 0 to 5 matches and
        // edge 5 to 10 does not.
        if (y > std::min(a.y, b.y) && y <= std::max(a.y, b.y) && x <= std::max(a.x, b.x) && a.y != b.y) {
            const float xCross = (y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
            if (a.x == b.x || x <= xCross) in = !in;
        }
    }
    return in;
}

void ofPolyline::draw() const {
    if (points_.size() < 2) return;
    morvane::gl::VertexInput in;
    // The loop mode adds the closing edge, so the first point is not repeated.
    in.mode = closed_ ? GL_LINE_LOOP : GL_LINE_STRIP;
    in.positions = points_;
    morvane::gl::drawVertices(in);
}
