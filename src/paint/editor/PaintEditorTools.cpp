// What a press, its drags and its release do on the canvas for each tool: the
// stroke being drawn and its commit, the selection gestures (drawing a shape,
// moving, rotating and scaling with the handles), and the pen fields a touch
// fills in.
#include <algorithm>
#include <cmath>

#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "paint/PaintPointRun.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintEditor.h"
#include "platform/keys.h"
#include "platform/window.h"

namespace {

float degrees(float radians) { return radians * 180.0f / 3.14159265358979f; }

}  // namespace

// ---- Pen ----

void RKboxgroup::setPenPressure(float pressure) {
    // A reading of zero or less counts as full pressure; a positive one is held within 0.05..1. So
    // 0 gives 1, while 0.01 gives 0.05.
    paintEditor.penPressure = pressure > 0.0f ? std::clamp(pressure, 0.05f, 1.0f) : 1.0f;
}

void RKboxgroup::setPenPoint(float x, float y, bool active) {
    paintEditor.penX = x;
    paintEditor.penY = y;
    paintEditor.penActive = active;
}

// ---- Tool ----

void RKboxgroup::setPaintTool(int32_t tool) {
    // Choosing the tool already in use leaves a running gesture alone; only a real change finishes
    // it.
    if (tool != paintEditor.tool) {
        if (RKbox_paint* box = editedPaintBox()) finishPaintGesture(*box);
    }
    paintEditor.tool = tool;
}

void RKboxgroup::finishPaintGesture(RKbox_paint& box) {
    PaintEditor& e = paintEditor;
    const PaintSelectionDrag& drag = e.selection.drag;
    // The release of a selection gesture is told by the tool, so it has to
    // run before the tool changes: a transform left pending would take every
    // later drag.
    if (drag.scaling || drag.rotating || drag.moving || (box.liveStrokeActive && isSelectionTool(box.liveStroke.tool))) {
        paintSelectionReleased(box);
    } else if (box.liveStrokeActive) {
        commitBrushStroke(box);
    }
    // Neither release path resets dragKind, so it is done here. Other kinds of drag keep their
    // value.
    if (e.dragKind == int32_t(PaintDragKind::Stroke)) e.dragKind = 0;
}

// ---- Canvas press ----

void RKboxgroup::paintCanvasPressed(RKbox_paint& box, glm::vec2 c) {
    PaintEditor& e = paintEditor;
    MediaTransport& transport = box.mediaState();
    // The frame index is read while the transport still plays, then made current before the layer
    // lookup, so the lock test and the stroke follow that frame.
    if (transport.playing) {
        // Drawing happens on the frame on screen.
        const int shown = box.displayedFrameIndex();
        transport.playing = false;
        box.setCurrentFrame(shown);
    }
    const int layer = box.currentLayerIndex();
    // A locked layer swallows the press, though playback has already been stopped by then. An
    // index that names no layer passes this test and the press goes on.
    if (box.document.isLayerIndex(layer) && box.document.layers[size_t(layer)].locked) return;
    if (e.tool == int32_t(PaintTool::ClickFill)) {
        if (paintFillPressed(box, c)) paintEditorChanged();
        return;
    }
    if (!isSelectionTool(e.tool)) {
        e.dragKind = int32_t(PaintDragKind::Stroke);
        beginPaintStroke(box, c);
        return;
    }

    // Selection press.
    PaintSelection& s = e.selection;
    const bool shift = ofGetKeyPressed(OF_KEY_SHIFT);
    const bool alt = ofGetKeyPressed(OF_KEY_ALT);
    // Adding and subtracting need an active selection, and Shift wins when both keys are held.
    // Without a selection the mode is Replace whatever the keys.
    s.mode = s.active && shift ? PaintSelectionMode::Add : s.active && alt ? PaintSelectionMode::Subtract : PaintSelectionMode::Replace;
    if (!s.active) {
        clearPaintSelection();
        e.dragKind = int32_t(PaintDragKind::Stroke);
        beginPaintStroke(box, c);
        return;
    }
    // Add and Subtract skip the handle and inside tests below, so a new shape can start on top of
    // the current selection.
    if (s.mode != PaintSelectionMode::Replace) {
        e.dragKind = int32_t(PaintDragKind::Stroke);
        beginPaintStroke(box, c);
        return;
    }
    // From here the first hit wins: the eight scale handles, the rotate handle, then the inside of
    // the polygon. Handles are compared in screen units, so their grab radius does not change with
    // the zoom; the polygon test uses the canvas point.
    const glm::vec2 pointer = paintPointer();
    const glm::vec2 q = paintSelectionPivotOnScreen();
    const PaintCanvasView view = paintCanvasView();
    const ofRectangle& b = s.bounds;
    const glm::vec2 corners[4] = {view.canvasToScreen(paintSelectionPreviewPoint({b.x, b.y})),
                                  view.canvasToScreen(paintSelectionPreviewPoint({b.getRight(), b.y})),
                                  view.canvasToScreen(paintSelectionPreviewPoint({b.x, b.getBottom()})),
                                  view.canvasToScreen(paintSelectionPreviewPoint({b.getRight(), b.getBottom()}))};
    // The order matters to paintSelectionDragged: 0 to 3 are the corners, 4 and 5 the middles of
    // the top and bottom edges, 6 and 7 those of the left and right edges.
    const glm::vec2 handles[8] = {corners[0],
                                  corners[1],
                                  corners[2],
                                  corners[3],
                                  (corners[0] + corners[1]) * 0.5f,
                                  (corners[2] + corners[3]) * 0.5f,
                                  (corners[0] + corners[2]) * 0.5f,
                                  (corners[1] + corners[3]) * 0.5f};
    for (int32_t i = 0; i < 8; ++i) {
        if (glm::length(pointer - handles[i]) < 8.0f) {
            s.drag.scaling = true;
            s.handle = i;
            // The pointer's distance from the pivot at the press stands for scale 1. It is at
            // least 1 because the drag divides by it, and an edge handle can lie level with the
            // pivot.
            s.scaleRefX = std::max(1.0f, std::fabs(pointer.x - q.x));
            s.scaleRefY = std::max(1.0f, std::fabs(pointer.y - q.y));
            s.drag.scaleX = s.drag.scaleY = 1.0f;
            return;
        }
    }
    glm::vec2 base, tip;
    paintRotateHandle(base, tip);
    if (glm::length(pointer - tip) < 12.0f) {
        s.drag.rotating = true;
        // Storing the difference keeps the angle from jumping at the press. Pressed at 30 degrees
        // with angle 0, the offset is 30; a pointer at 75 degrees then gives an angle of 45.
        s.angleOffset = degrees(std::atan2(pointer.y - q.y, pointer.x - q.x)) - s.drag.angle;
        return;
    }
    if (pointInSelectionPolygon(s.polygon, c.x, c.y)) {
        s.drag.moving = true;
        s.grabPoint = c;
        s.drag.moveOffset = {0.0f, 0.0f};
        return;
    }
    // A press outside everything drops the selection and starts a new shape in the same gesture.
    clearPaintSelection();
    e.dragKind = int32_t(PaintDragKind::Stroke);
    beginPaintStroke(box, c);
}

glm::vec2 RKboxgroup::paintSelectionPreviewPoint(glm::vec2 p) const {
    const PaintSelection& s = paintEditor.selection;
    return transformSelectionPoint(p, s.drag, s.bounds.getCenter(), paintCanvasAspectOnScreen());
}

// Width over height of the page as shown, or 1 when the page has no height, which avoids a
// division by zero.
float RKboxgroup::paintCanvasAspectOnScreen() const {
    const ofRectangle page = paintCanvasView().canvasScreenRect();
    return page.height > 0.0f ? page.width / page.height : 1.0f;
}

// The pivot is the centre of the stored bounds, without any move offset; scaling and rotating both
// measure the pointer from it.
glm::vec2 RKboxgroup::paintSelectionPivotOnScreen() const {
    return paintCanvasView().canvasToScreen(paintEditor.selection.bounds.getCenter());
}

// Base is the previewed middle of the top edge, and tip lies 20 screen units further out on the
// line from the centre through base, so the handle turns with the preview.
void RKboxgroup::paintRotateHandle(glm::vec2& base, glm::vec2& tip) const {
    const PaintSelection& s = paintEditor.selection;
    const PaintCanvasView view = paintCanvasView();
    const glm::vec2 c = s.bounds.getCenter();
    base = view.canvasToScreen(paintSelectionPreviewPoint({c.x, s.bounds.y}));
    // During a move the centre is shifted too, so that the direction is taken from the moved
    // centre.
    const glm::vec2 offset = s.drag.moving ? s.drag.moveOffset : glm::vec2(0.0f);
    const glm::vec2 p = view.canvasToScreen(c + offset);
    const glm::vec2 d = base - p;
    const float len = glm::length(d);
    glm::vec2 u = len > 0.0f ? d / len : glm::vec2(0.0f);
    // With base on the centre there is no direction to follow, so the handle points straight up:
    // base (100, 80) gives tip (100, 60).
    if (glm::length(u) == 0.0f) u = {0.0f, -1.0f};
    tip = base + 20.0f * u;
}

// ---- Strokes ----

void RKboxgroup::beginPaintStroke(RKbox_paint& box, glm::vec2 c) {
    PaintEditor& e = paintEditor;
    RKPaintStroke stroke;
    // Opacity multiplies the colour's own alpha: alpha 0.5 at opacity 0.5 draws at 0.25.
    stroke.color = ofFloatColor(e.brushColour.r, e.brushColour.g, e.brushColour.b, e.brushColour.a * e.brushOpacity);
    stroke.size = e.brushSize;
    stroke.hardness = e.brushHardness;
    stroke.erase = e.tool == int32_t(PaintTool::Eraser);
    stroke.tool = e.tool;
    stroke.tolerance = 0.12f;
    const bool pressured = e.tool == int32_t(PaintTool::Brush) || e.tool == int32_t(PaintTool::Eraser);
    stroke.points.push_back({c.x, c.y, pressured ? e.penPressure : 1.0f});
    box.liveStroke = std::move(stroke);
    box.liveStrokeActive = true;
    // The anchor stays at the press point; extendPaintStroke rebuilds lines, boxes and ellipses
    // from it on every drag.
    e.strokeAnchorX = c.x;
    e.strokeAnchorY = c.y;
}

// Freehand tools append a point to the run, while shape tools replace the whole run with the
// figure between the anchor and the pointer.
void RKboxgroup::extendPaintStroke(RKbox_paint& box, glm::vec2 c) {
    if (!box.liveStrokeActive) return;
    PaintEditor& e = paintEditor;
    PaintPointRun& run = box.liveStroke.points;
    const glm::vec2 a(e.strokeAnchorX, e.strokeAnchorY);
    switch (PaintTool(e.tool)) {
        case PaintTool::Brush:
        case PaintTool::Eraser:
        case PaintTool::Pen:
        case PaintTool::FreeSelection: {
            const bool pressured = e.tool == int32_t(PaintTool::Brush) || e.tool == int32_t(PaintTool::Eraser);
            glm::vec2 point = c;
            if (pressured && !run.empty()) {
                // The new point covers only a part t of the way from the last point to the
                // pointer, from 1 with no stabiliser down to 0.15 at full. At full, a last x of
                // 0.2 and a pointer at 0.4 give 0.23.
                const float t = 1.0f - 0.85f * std::clamp(e.stabiliser, 0.0f, 1.0f);
                point = glm::vec2(run.back().x, run.back().y) + (c - glm::vec2(run.back().x, run.back().y)) * t;
            }
            if (!run.empty()) {
                const float dx = point.x - run.back().x;
                const float dy = point.y - run.back().y;
                // The limit is on the squared distance, so steps shorter than 0.0001 are dropped
                // and a resting pointer does not pile up points.
                if (dx * dx + dy * dy < 1e-8f) return;
            }
            run.push_back({point.x, point.y, pressured ? e.penPressure : 1.0f});
            break;
        }
        case PaintTool::Line: run = {{a.x, a.y, 1.0f}, {c.x, c.y, 1.0f}}; break;
        case PaintTool::Rectangle:
        case PaintTool::RectSelection:
            // The fifth point repeats the first to close the outline.
            run = {{a.x, a.y, 1.0f}, {c.x, a.y, 1.0f}, {c.x, c.y, 1.0f}, {a.x, c.y, 1.0f}, {a.x, a.y, 1.0f}};
            break;
        // The remaining tools draw an ellipse filling the box between anchor and pointer: corners
        // (0.2, 0.2) and (0.6, 0.4) give centre (0.4, 0.3) and radii 0.2 and 0.1. Step 64 comes
        // back to the angle of step 0, which closes it with 65 points.
        default: {
            run.clear();
            const float rx = std::fabs(c.x - a.x) / 2.0f;
            const float ry = std::fabs(c.y - a.y) / 2.0f;
            const float cx = (a.x + c.x) / 2.0f;
            const float cy = (a.y + c.y) / 2.0f;
            for (int k = 0; k <= 64; ++k) {
                const float theta = 2.0f * 3.14159265358979f * float(k) / 64.0f;
                run.push_back({rx * std::cos(theta) + cx, ry * std::sin(theta) + cy, 1.0f});
            }
            break;
        }
    }
}

void RKboxgroup::commitBrushStroke(RKbox_paint& box) {
    if (!box.liveStrokeActive) return;
    // The live stroke is taken and reset before any check, so a second call does nothing.
    // Selection shapes are discarded here; paintSelectionReleased is the way to use them.
    box.liveStrokeActive = false;
    RKPaintStroke stroke = std::move(box.liveStroke);
    box.liveStroke = RKPaintStroke();
    if (stroke.points.empty() || isSelectionTool(stroke.tool)) return;
    // A pen outline is closed with its first point before simplifying; with fewer than three
    // points it stays open.
    if (stroke.tool == int32_t(PaintTool::Pen) && stroke.points.size() >= 3) stroke.points.push_back(stroke.points.front());
    if (stroke.tool == int32_t(PaintTool::Brush) || stroke.tool == int32_t(PaintTool::Eraser) ||
        stroke.tool == int32_t(PaintTool::Pen)) {
        // The tolerance shrinks as the render gets wider: 0.0005 at a width of 1000. The max
        // avoids dividing by zero. Lines, boxes and ellipses keep their exact points.
        simplifyPointRun(stroke.points, 0.5f / float(std::max(renderWidth, 1)));
    }
    box.addStroke(stroke);
    paintEditorChanged();
}

// ---- Selection drag and release ----

bool RKboxgroup::paintSelectionDragged() {
    PaintSelection& s = paintEditor.selection;
    if (!s.drag.scaling && !s.drag.rotating && !s.drag.moving) return false;
    const glm::vec2 pointer = paintPointer();
    const glm::vec2 q = paintSelectionPivotOnScreen();
    const bool shift = ofGetKeyPressed(OF_KEY_SHIFT);
    if (s.drag.scaling) {
        // Scale is the current distance over the one at the press: grabbed 50 from the pivot and
        // pulled to 75 gives 1.5. Distances are absolute, so crossing the pivot grows the
        // selection again rather than mirroring it.
        s.drag.scaleX = std::max(0.05f, std::fabs(pointer.x - q.x) / std::max(s.scaleRefX, 1.0f));
        s.drag.scaleY = std::max(0.05f, std::fabs(pointer.y - q.y) / std::max(s.scaleRefY, 1.0f));
        if (s.handle == 4 || s.handle == 5) s.drag.scaleX = 1.0f;
        if (s.handle == 6 || s.handle == 7) s.drag.scaleY = 1.0f;
        // This runs after the edge handles have fixed one axis at 1, so with Shift an edge handle
        // can enlarge but not shrink: 1 and 0.5 become 1 and 1.
        if (shift) s.drag.scaleX = s.drag.scaleY = std::max(s.drag.scaleX, s.drag.scaleY);
    } else if (s.drag.rotating) {
        s.drag.angle = degrees(std::atan2(pointer.y - q.y, pointer.x - q.x)) - s.angleOffset;
        // Shift snaps to steps of 15 degrees: 37 becomes 30 and 38 becomes 45.
        if (shift) s.drag.angle = std::round(s.drag.angle / 15.0f) * 15.0f;
    } else {
        s.drag.moveOffset = paintCanvasView().screenToCanvas(pointer) - s.grabPoint;
        if (shift) {
            // Shift keeps the axis with the larger offset; on a tie the move is vertical.
            if (std::fabs(s.drag.moveOffset.x) > std::fabs(s.drag.moveOffset.y)) {
                s.drag.moveOffset.y = 0.0f;
            } else {
                s.drag.moveOffset.x = 0.0f;
            }
        }
    }
    paintEditorChanged();
    return true;
}

// Each transform branch copies its values and resets the drag before applying them, so the preview
// does not add the transform again to the changed selection.
void RKboxgroup::paintSelectionReleased(RKbox_paint& box) {
    PaintSelection& s = paintEditor.selection;
    if (s.drag.scaling) {
        const float sx = s.drag.scaleX, sy = s.drag.scaleY;
        s.drag.scaling = false;
        s.drag.scaleX = s.drag.scaleY = 1.0f;
        s.handle = -1;
        // A change of 1% or less on both axes counts as a click on the handle and is not applied.
        if (std::fabs(sx - 1.0f) > 0.01f || std::fabs(sy - 1.0f) > 0.01f) scaleSelection(box, sx, sy);
    } else if (s.drag.rotating) {
        const float angle = s.drag.angle;
        s.drag.rotating = false;
        s.drag.angle = 0.0f;
        if (std::fabs(angle) > 0.01f) rotateSelection(box, angle);
    } else if (s.drag.moving) {
        const glm::vec2 offset = s.drag.moveOffset;
        s.drag.moving = false;
        s.drag.moveOffset = {0.0f, 0.0f};
        if (offset != glm::vec2(0.0f)) nudgeSelection(box, offset);
    } else if (box.liveStrokeActive) {
        // A selection shape was drawn: the cel is cut along it and the
        // selection combined by the mode.
        box.liveStrokeActive = false;
        PaintPolygon drawn;
        for (const RKPaintPoint& p : box.liveStroke.points) drawn.emplace_back(p.x, p.y);
        box.liveStroke = RKPaintStroke();
        // Fewer than three points enclose no area, as after a press without a drag. Only the drag
        // and mode are reset, so a selection being added to or subtracted from survives.
        if (drawn.size() >= 3) {
            finishPaintSelection(box, s, drawn);
        } else {
            s.drag = PaintSelectionDrag();
            s.mode = PaintSelectionMode::Replace;
        }
    }
    paintEditorChanged();
}
