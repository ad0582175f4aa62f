#pragma once
// A 2D shape made of sub-paths (moveTo, lineTo, bezierTo, close), drawn filled
// by a winding rule and/or stroked.
//
// Filling treats every sub-path as closed and draws through the stencil buffer
// (see polygon_fill.h for the bits it uses and how a caller's stencil test and
// pass operation apply): every inside pixel is drawn once, in time linear in
// the points. Curves become straight pieces when added, at the curve
// resolution of that moment.
//
// Colours: with the shape colour in use (the default) draw() fills in the fill
// colour and strokes in the stroke colour; setUseShapeColor(false) makes both
// use the current colour (ofSetColor) instead. Defaults: filled, white fill,
// stroke width 0 (no stroke), winding rule odd. Geometry needs no GL; draw()
// is main thread only with a GL context current.

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/color.h"
#include "platform/gl/polyline.h"
#include "platform/gl/polygon_fill.h"

class ofPath {
public:
    ofPath() = default;

    // Starts a new sub-path at the point.
    void moveTo(float x, float y, float z = 0.0f);
    void moveTo(const glm::vec2& p) { moveTo(p.x, p.y); }
    void moveTo(const glm::vec3& p) { moveTo(p.x, p.y, p.z); }
    // Adds a straight piece; without a current sub-path it starts one at the point.
    void lineTo(float x, float y, float z = 0.0f);
    void lineTo(const glm::vec2& p) { lineTo(p.x, p.y); }
    void lineTo(const glm::vec3& p) { lineTo(p.x, p.y, p.z); }
    // Cubic curve from the current point through two control points.
    void bezierTo(const glm::vec3& cp1, const glm::vec3& cp2, const glm::vec3& to);
    void bezierTo(const glm::vec2& cp1, const glm::vec2& cp2, const glm::vec2& to) {
        bezierTo(glm::vec3(cp1, 0.0f), glm::vec3(cp2, 0.0f), glm::vec3(to, 0.0f));
    }
    void bezierTo(float cx1, float cy1, float cx2, float cy2, float x, float y) {
        bezierTo(glm::vec3(cx1, cy1, 0.0f), glm::vec3(cx2, cy2, 0.0f), glm::vec3(x, y, 0.0f));
    }
    // Closes the current sub-path; drawing goes on from its first point in a new one.
    void close();
    // Ends the current sub-path without closing it.
    void newSubPath();
    void clear();

    // Moves or scales every point added so far.
    void translate(const glm::vec2& offset);
    void scale(float x, float y);

    void setFilled(bool filled);
    bool isFilled() const { return filled_; }
    void setFillColor(const ofColor& color) { fillColor_ = color; }
    const ofColor& getFillColor() const { return fillColor_; }
    void setStrokeColor(const ofColor& color) { strokeColor_ = color; }
    const ofColor& getStrokeColor() const { return strokeColor_; }
    // Both the fill and the stroke colour.
    void setColor(const ofColor& color);
    // Pixels; 0 draws no stroke.
    void setStrokeWidth(float width) { strokeWidth_ = width > 0.0f ? width : 0.0f; }
    float getStrokeWidth() const { return strokeWidth_; }
    bool hasOutline() const { return strokeWidth_ > 0.0f; }
    void setUseShapeColor(bool use) { useShapeColor_ = use; }
    bool getUseShapeColor() const { return useShapeColor_; }
    void setPolyWindingMode(ofPolyWindingMode mode);
    ofPolyWindingMode getWindingMode() const { return winding_; }
    // Straight pieces per curve added from now on (at least 1; default 20).
    void setCurveResolution(int resolution) { curveResolution_ = resolution < 1 ? 1 : resolution; }
    int getCurveResolution() const { return curveResolution_; }

    // The sub-paths as polylines, closed ones marked closed.
    const std::vector<ofPolyline>& getOutline() const { return subPaths_; }
    // The sub-paths as the fill sees them: points in 2D, each closed (kept
    // until the path changes).
    const std::vector<std::vector<glm::vec2>>& getFillContours() const;

    void draw() const;
    // Draws moved by x, y.
    void draw(float x, float y) const;

private:
    ofPolyline& current();
    void changed() { contoursValid_ = false; }

    std::vector<ofPolyline> subPaths_;
    bool open_ = false;  // the last sub-path takes further points
    bool filled_ = true;
    ofColor fillColor_ = ofColor(255, 255, 255, 255);
    ofColor strokeColor_ = ofColor(255, 255, 255, 255);
    float strokeWidth_ = 0.0f;
    bool useShapeColor_ = true;
    ofPolyWindingMode winding_ = OF_POLY_WINDING_ODD;
    int curveResolution_ = 20;
    mutable std::vector<std::vector<glm::vec2>> contours_;
    mutable bool contoursValid_ = false;
};
