#pragma once
// The node editor's gesture state between a press and its release: what the
// press drags (a box, a link from an outlet, the view), the marquee, the
// double-click clock, and the in-place name edit of a breadcrumb pill. Held by
// the graph canvas as RKboxgroup::nodeGesture; the canvas decides what a press
// hits and applies the results to the graph. No GL. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

struct NodeEditorGesture {
    // ---- Press state, cleared on release (resetPress) ----
    bool boxDragActive = false;
    bool linkDragActive = false;
    // Index into the viewed list; -1 none.
    int32_t draggedBoxIndex = -1;
    int32_t linkSourceIndex = -1;
    // The press landed on the inspector of a selected box: the update arms no
    // box or link drag until the button is released.
    bool pressTaken = false;
    // A view pan is in progress (space + left, or the middle or right button).
    bool panGestureActive = false;

    // ---- Marquee ----
    // A rubber-band selection is in progress; its corners in graph coordinates.
    // The selection it adds to (Shift) is the canvas's multiSelectionOrder.
    bool rubberBandActive = false;
    glm::vec2 marqueeAnchor{0.0f, 0.0f};
    glm::vec2 marqueeCorner{0.0f, 0.0f};

    // ---- Double click ----
    // The last press came less than the window after the one before;
    // monotonic seconds of the last press (-1 before the first); the window in ms.
    bool doubleClicked = false;
    double lastPressSeconds = -1.0;
    float doubleClickWindowMs = 200.0f;

    // ---- Name edit of a breadcrumb pill ----
    // Level: the breadcrumb index being renamed (-1 none); caret 0..text length.
    bool nameEditActive = false;
    int32_t nameEditLevel = -1;
    std::string nameEditText;
    int32_t nameEditCaret = 0;

    // A link drag from the outlet of box `index`; no box is dragged.
    void startLinkDrag(int32_t index);
    // A drag of box `index`; no link is drawn.
    void startBoxDrag(int32_t index);
    // Ends a box or link drag: nothing is dragged and no link is being drawn.
    void resetPress();
    // A box or a link is dragged, or a press armed one.
    bool boxOrLinkDragged() const;
    // Any graph gesture runs: a box or link drag, the marquee or a view pan.
    bool graphGestureActive() const;
    // A press at `nowSeconds` (monotonic): sets and answers doubleClicked.
    bool notePress(double nowSeconds);
    // The marquee starts with both corners at that graph point.
    void startMarquee(glm::vec2 at);
    // The marquee's lowest and highest corner, whichever way it was dragged.
    glm::vec2 marqueeMin() const;
    glm::vec2 marqueeMax() const;

    // Starts renaming breadcrumb pill `level`, the caret after `name`.
    void beginNameEdit(int32_t level, const std::string& name);
    // Ends the name edit without renaming anything.
    void endNameEdit();
    // The breadcrumb index being renamed, -1 when no edit runs.
    int32_t nameEditBreadcrumb() const { return nameEditActive ? nameEditLevel : -1; }
    // A text key of the name edit: Backspace, Delete, Left, Right, Home, End,
    // or a printable character (32..126) inserted at the caret while the text
    // holds fewer than kMaxNameLength characters. Other keys change nothing.
    void typeIntoName(int key);
    static constexpr size_t kMaxNameLength = 64;
};
