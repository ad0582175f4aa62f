// Clearing and the 2D shapes of graphics.h; the state they read lives in renderer.cpp.

#include "platform/gl/graphics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "platform/gl/renderer.h"

namespace {

using morvane::gl::VertexInput;

// The shapes below all reach the renderer through here. Those without texture coordinates pass an
// empty list.
void drawPositions(GLenum mode, const std::vector<glm::vec3>& positions, const std::vector<glm::vec2>& texcoords = {}) {
    VertexInput in;
    in.mode = mode;
    in.positions = positions;
    in.texcoords = texcoords;
    morvane::gl::drawVertices(in);
}

// Points around an ellipse, clockwise on screen, starting at angle 0 (right).
void appendArc(std::vector<glm::vec3>& out, float cx, float cy, float rx, float ry, float from, float to, int segments) {
    // Both ends are included, so this appends segments + 1 points: 2 segments from 0 to a quarter
    // turn give 0, 45 and 90 degrees. segments must be at least 1, as it is the divisor.
    for (int i = 0; i <= segments; ++i) {
        const float a = from + (to - from) * float(i) / float(segments);
        out.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a), 0.0f);
    }
}

void drawEllipseShape(float cx, float cy, float w, float h) {
    const int res = ofGetStyle().circleResolution;
    std::vector<glm::vec3> points;
    // The centre is the hub of the triangle fan. An outline must not contain it, or a line would
    // run to the middle.
    if (ofGetFill() == OF_FILLED) points.emplace_back(cx, cy, 0.0f);
    // The last point repeats the first, which closes the fan. With a resolution of 20 the fan has
    // 22 points, and the outline has 20 once its duplicate is removed.
    appendArc(points, cx, cy, w * 0.5f, h * 0.5f, 0.0f, glm::two_pi<float>(), res);
    if (ofGetFill() == OF_FILLED) {
        drawPositions(GL_TRIANGLE_FAN, points);
    } else {
        points.pop_back();  // the loop closes itself
        drawPositions(GL_LINE_LOOP, points);
    }
}

}  // namespace

// ---- Clearing ----

void ofClear(float r, float g, float b, float a) {
    // Draws still waiting in the batch have to reach GL before the clear, or they would appear on
    // top of the cleared picture.
    morvane::gl::flushBatchedDraws();
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    // glClear obeys the scissor box and the write masks in force, so an active scissor limits what
    // is cleared.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void ofClear(float brightness, float a) { ofClear(brightness, brightness, brightness, a); }
void ofClear(const ofColor& c) { ofClear(float(c.r), float(c.g), float(c.b), float(c.a)); }

// Makes the picture opaque and keeps its colours: the clear obeys the colour mask, which lets only
// alpha through. The caller's mask is saved first and put back afterwards.
void ofClearAlpha() {
    morvane::gl::flushBatchedDraws();
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

void ofBackground(int r, int g, int b, int a) {
    ofSetBackgroundColor(r, g, b, a);
    // Clears with the colour read back from the style, so the picture matches what was just
    // stored.
    ofClear(ofGetBackgroundColor());
}
void ofBackground(int brightness, int alpha) { ofBackground(brightness, brightness, brightness, alpha); }
void ofBackground(const ofColor& color) { ofBackground(color.r, color.g, color.b, color.a); }

// ---- Shapes ----

void ofDrawRectangle(float x, float y, float w, float h) {
    // In centre mode x and y name the middle: a 40 by 20 rectangle at (100, 100) gets its corner
    // at (80, 90).
    if (ofGetRectMode() == OF_RECTMODE_CENTER) {
        x -= w * 0.5f;
        y -= h * 0.5f;
    }
    // The corners go round the edge in order, which both the fan and the line loop rely on. The
    // texture coordinates follow the same order, with (0, 0) at the corner (x, y).
    const std::vector<glm::vec3> corners = {{x, y, 0.0f}, {x + w, y, 0.0f}, {x + w, y + h, 0.0f}, {x, y + h, 0.0f}};
    const std::vector<glm::vec2> texcoords = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    drawPositions(ofGetFill() == OF_FILLED ? GL_TRIANGLE_FAN : GL_LINE_LOOP, corners, texcoords);
}

void ofDrawRectangle(const ofRectangle& r) { ofDrawRectangle(r.x, r.y, r.width, r.height); }

void ofDrawRectRounded(float x, float y, float w, float h, float radius) {
    if (ofGetRectMode() == OF_RECTMODE_CENTER) {
        x -= w * 0.5f;
        y -= h * 0.5f;
    }
    // Work on the standardised rectangle so negative sizes round the same corners.
    const float left = std::min(x, x + w), top = std::min(y, y + h);
    const float width = std::abs(w), height = std::abs(h);
    // Half the shorter side is the limit at which neighbouring arcs meet without crossing: a 100
    // by 40 rectangle with radius 30 gets 20. Negative radii become 0.
    const float r = std::clamp(radius, 0.0f, 0.5f * std::min(width, height));
    if (r <= 0.0f) {
        // The position is already a corner here. Left in centre mode, ofDrawRectangle would shift
        // it a second time, so the mode is switched for the call and then restored.
        const ofRectMode mode = ofGetRectMode();
        ofSetRectMode(OF_RECTMODE_CORNER);
        ofDrawRectangle(left, top, width, height);
        ofSetRectMode(mode);
        return;
    }
    // Each corner is a quarter circle, so it gets a quarter of the resolution: 20 gives 5 segments
    // and 6 points per corner. The minimum of 2 keeps a low resolution from cutting corners
    // straight.
    const int segments = std::max(2, ofGetStyle().circleResolution / 4);
    const float pi = glm::pi<float>();
    std::vector<glm::vec3> points;
    // Corners clockwise on screen from the top-right one.
    appendArc(points, left + width - r, top + r, r, r, -0.5f * pi, 0.0f, segments);
    // Each arc begins at the angle where the one before ended, so joining the arcs in this order
    // draws the straight sides without extra points.
    appendArc(points, left + width - r, top + height - r, r, r, 0.0f, 0.5f * pi, segments);
    appendArc(points, left + r, top + height - r, r, r, 0.5f * pi, pi, segments);
    appendArc(points, left + r, top + r, r, r, pi, 1.5f * pi, segments);
    if (ofGetFill() != OF_FILLED) {
        drawPositions(GL_LINE_LOOP, points);
        return;
    }
    // Triangles zig-zagging between the right and the left side: the middle
    // of the rectangle is two large triangles instead of slivers fanning out
    // of its centre, which a software rasterizer fills at a fraction of the
    // cost. Any triangulation of the same outline covers the same pixels once.
    std::vector<glm::vec3> triangles;
    // An outline of n points yields n - 2 triangles, so this is slightly more than enough: 24
    // points need 66 vertices and 72 are reserved.
    triangles.reserve(3 * points.size());
    size_t l = 0;
    size_t rgt = points.size() - 1;
    // Each triangle cuts one point off the outline still to fill, between l and rgt. With 24
    // points the first ones are (0, 1, 23), (1, 22, 23) and (1, 2, 22). Indices rise within each
    // triangle, so all keep the outline's winding.
    while (rgt - l >= 2) {
        triangles.insert(triangles.end(), {points[l], points[l + 1], points[rgt]});
        ++l;
        // Once l has moved, only an edge may be left. Another triangle would then use points[l]
        // twice and cover nothing.
        if (rgt - l < 2) break;
        triangles.insert(triangles.end(), {points[l], points[rgt - 1], points[rgt]});
        --rgt;
    }
    drawPositions(GL_TRIANGLES, triangles);
}

void ofDrawRectRounded(const ofRectangle& r, float radius) { ofDrawRectRounded(r.x, r.y, r.width, r.height, radius); }

void ofDrawLine(float x1, float y1, float x2, float y2) {
    drawPositions(GL_LINES, {{x1, y1, 0.0f}, {x2, y2, 0.0f}});
}
void ofDrawLine(const glm::vec2& a, const glm::vec2& b) { ofDrawLine(a.x, a.y, b.x, b.y); }
void ofDrawLine(const glm::vec3& a, const glm::vec3& b) { drawPositions(GL_LINES, {a, b}); }

// drawEllipseShape takes full width and height and halves them again, hence the doubled radius.
// The position is the centre whatever the rect mode.
void ofDrawCircle(float x, float y, float radius) { drawEllipseShape(x, y, radius * 2.0f, radius * 2.0f); }
void ofDrawCircle(const glm::vec2& centre, float radius) { ofDrawCircle(centre.x, centre.y, radius); }
void ofDrawEllipse(float x, float y, float width, float height) { drawEllipseShape(x, y, width, height); }
void ofDrawEllipse(const glm::vec2& centre, float width, float height) { drawEllipseShape(centre.x, centre.y, width, height); }

void ofDrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
    // As an outline, the loop adds the third side from the last point back to the first.
    drawPositions(ofGetFill() == OF_FILLED ? GL_TRIANGLES : GL_LINE_LOOP,
                  {{x1, y1, 0.0f}, {x2, y2, 0.0f}, {x3, y3, 0.0f}});
}
void ofDrawTriangle(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
    ofDrawTriangle(a.x, a.y, b.x, b.y, c.x, c.y);
}
