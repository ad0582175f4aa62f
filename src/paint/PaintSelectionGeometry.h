#pragma once
// The geometry of stroke selections: inside and distance tests, padded stroke
// bounds, whether a stroke touches a selection polygon, the per-stroke step of
// a selection cut (which adds clips and never re-samples runs), baking clips
// into plain runs, and the point transform of a pending selection drag.
//
// Free functions on plain data; no GL, no history; any thread.
//
// Units: canvas units (x 0..1 left to right, y 0..1 top to bottom). A
// selection polygon is stored closed (its first point repeated as the last);
// below 3 points it selects nothing.

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "paint/PaintDocument.h"
#include "platform/rectangle.h"

using PaintPolygon = std::vector<glm::vec2>;

// How a new selection polygon combines with the selection.
enum class PaintSelectionMode : int32_t { Replace = 0, Add = 1, Subtract = 2 };

// Points a selection polygon may hold; a longer outline is thinned first.
inline constexpr size_t kPaintMaxSelectionPoints = 4096;

// Even-odd inside tests; false below 3 points.
bool pointInPointRun(const PaintPointRun& run, float x, float y);
bool pointInSelectionPolygon(const PaintPolygon& polygon, float x, float y);
// Squared distance from p to the segment a-b (to a when a and b coincide).
float distanceSqToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b);
// The box of the main run and every contour, each grown by pad; (0,0,0,0) without points.
ofRectangle strokeBounds(const RKPaintStroke& stroke, float pad);
// The min/max box of a polygon's points, not grown; (0,0,0,0) when empty.
ofRectangle polygonBounds(const PaintPolygon& polygon);

// Whether the stroke's runs cross, lie inside or come within their radius of
// the polygon (a filled pen or bucket shape enclosing the polygon counts).
bool strokeTouchesSelection(const RKPaintStroke& stroke, const PaintPolygon& polygon, const ofRectangle& bounds,
                            float canvasAspect);
// Sets `touched` when one run of the stroke touches the polygon; returns at
// once when it is already set.
void pointRunTouchesSelection(const PaintPointRun& run, bool& touched, const PaintPolygon& polygon, bool closedShape,
                              const RKPaintStroke& stroke, float canvasAspect);
// Clears `allInside` when a point of the run is outside the polygon or within
// sqrt(radiusSq) of one of its edges.
void pointRunInsideSelection(const PaintPointRun& run, bool& allInside, const PaintPolygon& polygon, float radiusSq);

PaintStrokeClip makeSelectionClip(const PaintPolygon& polygon, bool inverted);
bool pointVisibleThroughClips(const std::vector<PaintStrokeClip>& clips, float x, float y);
// The last point of a-b still shown by the stroke's clips (a shown, b hidden),
// found by 12 halvings.
RKPaintPoint bisectClipBoundary(const RKPaintStroke& stroke, const RKPaintPoint& a, const RKPaintPoint& b);
// Appends the visible pieces of a clipped stroke as strokes without clips.
// False for filled shapes (click fill, pen, bucket region), which cannot be cut
// into runs.
bool bakeStrokeClips(const RKPaintStroke& stroke, PaintStrokeList& out);

// What every clipStrokeToSelection call of one cel cut shares.
struct PaintSelectionCut {
    PaintSelectionMode mode = PaintSelectionMode::Replace;
    PaintPolygon polygon;
    ofRectangle polygonBounds;
    float canvasAspect = 1.0f;
    PaintStrokeList output;
    std::vector<int32_t> selected;
    bool changed = false;
};

// One step of a cut: appends the stroke (whole, as two clipped halves, or its
// baked pieces cut in turn) to the output and records which of the appended
// strokes are selected.
void clipStrokeToSelection(PaintSelectionCut& cut, const RKPaintStroke& stroke, bool wasSelected);

// The drag state of a selection: applied as scale, then rotate, then move.
struct PaintSelectionDrag {
    bool moving = false;
    glm::vec2 moveOffset{0.0f, 0.0f};
    bool rotating = false;
    // Degrees.
    float angle = 0.0f;
    bool scaling = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// Rotation about c by `angle` degrees, rigid on a screen where one canvas unit
// in x is k times one in y.
glm::vec2 rotateAboutPivot(glm::vec2 p, glm::vec2 c, float angleDegrees, float k);
glm::vec2 transformSelectionPoint(glm::vec2 p, const PaintSelectionDrag& drag, glm::vec2 pivot, float k);
// Every point of the main run, contours and clips; widths and size unchanged.
void transformStrokePoints(RKPaintStroke& stroke, const PaintSelectionDrag& drag, glm::vec2 pivot, float k);
// Applies f to every point of the stroke (main run, contours, clip runs).
void forEachStrokePoint(RKPaintStroke& stroke, const std::function<void(RKPaintPoint&)>& f);

// A polygon closed and bounded: non-finite points dropped, the first point
// repeated at the end when it is not already, and a longer outline than
// kPaintMaxSelectionPoints thinned until it fits. Empty below 3 distinct points.
PaintPolygon closedSelectionPolygon(const PaintPolygon& polygon);
