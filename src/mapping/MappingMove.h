#pragma once
// The MOVE tool's geometry, free of the editor's state: the bounds of the
// target (the whole surface, or the chosen mask shapes), the rotation handle
// beside them, picking a shape under the pointer, the marquee selection, and
// the translate, scale and rotate transforms of a drag. Every drag event is
// computed from the layer as it was at the press, so nothing accumulates;
// moved points are not clamped to the 0..1 square.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "mapping/MappingEditorTypes.h"
#include "mapping/MappingGeometry.h"
#include "mapping/MappingState.h"
#include "platform/rectangle.h"

// Pixels within which the press grabs the rotation handle, a bounds corner, or a mask shape's outline.
inline constexpr float kMoveHandleGrab = 12.0f;
inline constexpr float kMoveCornerGrab = 11.0f;
inline constexpr float kMoveShapeGrab = 8.0f;
// Shift snaps a rotation to steps of 15 degrees.
inline constexpr float kMoveRotateStep = 0.2617994f;
// A scale never goes below this factor: crossing the pivot leaves a sliver.
inline constexpr float kMoveMinScale = 0.02f;

// Bounds of the target in normalised coordinates; false when there are none
// (no chosen shape with a point, or a surface without area). Mask bounds
// thinner than 0.0001 are widened to 0.01 about their middle.
bool moveTargetBounds(const MappingLayer& layer, MoveTarget target, const std::vector<int32_t>& selection,
                      ofRectangle& bounds);

// The rotation handle's window position for bounds B: 24 px above the
// bounds' top right (below it when that is too near the panel's top), 20 px
// to its right, kept inside the panel.
glm::vec2 moveTargetHandlePos(const ofRectangle& bounds, const PreviewMapping& view, const ofRectangle& panel);

// The mask shape under the window point p (uv its normalised position), the
// last shape first: inside a closed shape, or within kMoveShapeGrab px of a
// vertex or an edge of its outline; -1 for none.
int32_t pickMoveShape(const MappingLayer& layer, const PreviewMapping& view, glm::vec2 p, glm::vec2 uv);

// The marquee's choice: without `additive` the selection is emptied first;
// when the rectangle (window pixels) is wider or taller than 3 px every
// shape whose outline touches it is appended once.
void marqueeSelectShapes(const MappingLayer& layer, const PreviewMapping& view, const ofRectangle& marquee,
                         bool additive, std::vector<int32_t>& selection);

// The running drag, as snapshotted at the press.
struct MoveDrag {
    MappingDragKind kind = MappingDragKind::None;
    // The preview rectangle at the press and the view (zoom, centre) now.
    ofRectangle preview;
    float zoom = 1.0f;
    glm::vec2 center{0.5f, 0.5f};
    // Normalised press point (not clamped), scale pivot and grabbed corner, rotation pivot.
    glm::vec2 startPoint{0.0f, 0.0f};
    glm::vec2 scalePivot{0.0f, 0.0f};
    glm::vec2 scaleCorner{0.0f, 0.0f};
    glm::vec2 rotatePivot{0.0f, 0.0f};
    // The pointer's angle about the rotation pivot at the press, radians in window pixels.
    float startAngle = 0.0f;
};

// The transform of one drag event: p' = pivot + R(angle)·(p - pivot)·scale + delta,
// the rotation taken in the preview's pixels so shapes keep their proportions.
struct MoveTransform {
    glm::vec2 delta{0.0f, 0.0f};
    glm::vec2 pivot{0.0f, 0.0f};
    float scale = 1.0f;
    float angle = 0.0f;
    glm::vec2 pixels{1.0f, 1.0f};

    glm::vec2 apply(glm::vec2 p) const;
};

// False when this drag event changes nothing (no drag, a preview without
// size, or a scale whose corner sits on its pivot).
bool moveTransformFor(const MoveDrag& drag, glm::vec2 pointer, bool shift, MoveTransform& transform);

// The target of `layer` set to the transform of its state in `start`: all
// twelve surface points, or every anchor and handle of the chosen shapes
// that `start` holds with the same number of points.
void transformMoveTarget(const MappingLayer& start, MappingLayer& layer, MoveTarget target,
                         const std::vector<int32_t>& selection, const MoveTransform& transform);
