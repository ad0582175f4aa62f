// Stand-ins for the stroke selection's edits, the stroke clipboard, the fill
// bucket and the exports, which the editor's keys, tools and popups already
// call; each does the least its callers rely on and says once that it does
// nothing yet. The cel range's copy and paste are real: the timeline's block
// move and the D key use them.
#include <algorithm>
#include <set>
#include <string>

#include "graph/RKboxgroup.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintEditor.h"
#include "platform/log.h"

namespace {

// Keeps each operation text in a function-local set that lives as long as the program. Inserting a
// text already there reports false and returns, so holding a key down logs one line rather than
// one per press. The text itself is the key, so two wordings of one operation would each be
// logged.
void noticeNotBuilt(const std::string& operation) {
    static std::set<std::string> told;
    if (!told.insert(operation).second) return;
    ofLogNotice("RKboxgroup") << "paint: " << operation << " does nothing yet in this build";
}

}  // namespace

// The result says whether a paint box is being edited, not whether anything was copied or pasted:
// it is false only without a box.
bool RKboxgroup::paintClipboardCommand(char command) {
    RKbox_paint* box = editedPaintBox();
    if (!box) return false;
    // During text entry or with help open the command changes nothing but still returns true.
    if (isPaintTextEntryActive() || paintEditor.helpOpen) return true;
    // With no cel range, copy and cut fall through to the stroke notice, as does paste with an
    // empty cel clipboard.
    if ((command == 'c' || command == 'x') && !paintEditor.celRange.cels.empty()) {
        copyCelRange(*box, command == 'x');
        paintEditorChanged();
        return true;
    }
    if (command == 'v' && !paintEditor.celClipboard.cels.empty()) {
        pasteCelRange(*box);
        paintEditorChanged();
        followPaintCel();
        return true;
    }
    noticeNotBuilt("copying, cutting and pasting strokes");
    return true;
}

// Stores each cel with its offset from the range's smallest frame and layer, so the block can land
// elsewhere with its shape intact. Cels (3,1) and (5,2) give offsets (0,0) and (2,1).
void RKboxgroup::copyCelRange(RKbox_paint& box, bool cut) {
    PaintEditor& e = paintEditor;
    if (e.celRange.cels.empty()) return;
    const PaintDocument& doc = box.document;
    // The sizes lie one past the last valid index, so any valid cel lowers them.
    int32_t fmin = int32_t(doc.frames.size());
    int32_t lmin = int32_t(doc.layers.size());
    for (const glm::ivec2& cel : e.celRange.cels) {
        fmin = std::min(fmin, cel.x);
        lmin = std::min(lmin, cel.y);
    }
    // Starts from an empty clipboard; cels and offsets are then pushed together, so index i in one
    // belongs to index i in the other.
    e.celClipboard = PaintCelClipboard();
    for (const glm::ivec2& cel : e.celRange.cels) {
        if (!doc.isFrameIndex(cel.x) || !doc.isLayerIndex(cel.y)) continue;
        const PaintStrokeList* strokes = doc.strokesAt(cel.x, cel.y);
        if (!strokes) continue;
        e.celClipboard.cels.push_back(*strokes);
        e.celClipboard.offsets.emplace_back(cel.x - fmin, cel.y - lmin);
    }
    // Clearing has to follow the copy loop, which still reads the strokes from the document. The
    // loop walks a copy of the range, so it stays valid even if the range changes meanwhile.
    if (cut) {
        for (const glm::ivec2& cel : std::vector<glm::ivec2>(e.celRange.cels)) box.clearCel(cel.x, cel.y);
    }
}

// Puts the block's smallest corner at the displayed frame and current layer. With offset (2,1),
// frame 10 and layer 0, the target is (12,1).
void RKboxgroup::pasteCelRange(RKbox_paint& box) {
    PaintEditor& e = paintEditor;
    const PaintCelClipboard& clip = e.celClipboard;
    if (clip.cels.empty()) return;
    const int32_t f0 = box.displayedFrameIndex();
    const int32_t l0 = box.currentLayerIndex();
    const PaintDocument& doc = box.document;
    // Checks every target before the first edit: one that is out of range, locked or already
    // painted refuses the whole paste, so no partial block is left.
    for (const glm::ivec2& offset : clip.offsets) {
        const int32_t f = f0 + offset.x;
        const int32_t l = l0 + offset.y;
        if (!doc.isFrameIndex(f) || !doc.isLayerIndex(l) || doc.layers[size_t(l)].locked) return;
        const PaintStrokeList* target = doc.strokesAt(f, l);
        if (!target || !target->empty()) return;
    }
    // Cleared only after the checks pass, so a refused paste keeps the old selection.
    e.celRange.cels.clear();
    box.beginEditGroup();
    for (size_t i = 0; i < clip.cels.size(); ++i) {
        const glm::ivec2 target(f0 + clip.offsets[i].x, l0 + clip.offsets[i].y);
        box.replaceCelStrokes(target.x, target.y, clip.cels[i]);
        e.celRange.cels.push_back(target);
    }
    box.commitEditGroup();
    e.celRange.anchorFrame = f0;
    e.celRange.anchorLayer = l0;
}

bool RKboxgroup::selectAllPaintStrokes() {
    if (!editedPaintBox()) return false;
    noticeNotBuilt("selecting all strokes");
    return true;
}

bool RKboxgroup::exportPaint(int kind) {
    (void)kind;
    if (!editedPaintBox()) return false;
    noticeNotBuilt("exporting");
    return true;
}

// Returns false even with a box, unlike the select-all and export commands.
bool RKboxgroup::paintFillPressed(RKbox_paint& box, glm::vec2 canvasPoint) {
    (void)box;
    (void)canvasPoint;
    noticeNotBuilt("the fill bucket");
    return false;
}

void RKboxgroup::deleteSelectedStrokes(RKbox_paint& box) {
    (void)box;
    noticeNotBuilt("deleting selected strokes");
}

void RKboxgroup::duplicateSelection(RKbox_paint& box) {
    (void)box;
    noticeNotBuilt("duplicating a selection");
}

void RKboxgroup::flipSelection(RKbox_paint& box, bool horizontal) {
    (void)box;
    (void)horizontal;
    noticeNotBuilt("mirroring a selection");
}

void RKboxgroup::nudgeSelection(RKbox_paint& box, glm::vec2 offset) {
    (void)box;
    (void)offset;
    noticeNotBuilt("moving a selection");
}

void RKboxgroup::rotateSelection(RKbox_paint& box, float degrees) {
    (void)box;
    (void)degrees;
    noticeNotBuilt("rotating a selection");
}

void RKboxgroup::scaleSelection(RKbox_paint& box, float sx, float sy) {
    (void)box;
    (void)sx;
    (void)sy;
    noticeNotBuilt("scaling a selection");
}

// Selects the strokes of the current cel with a point inside the polygon,
// without cutting them.
void RKboxgroup::splitCelBySelection(RKbox_paint& box, const std::vector<glm::vec2>& polygon,
                                     std::vector<int32_t>& indices, ofRectangle& bounds, int32_t mode) {
    (void)mode;
    // Emptied before the null check, so a missing cel yields no indices rather than those of an
    // earlier call.
    indices.clear();
    const PaintStrokeList* cel =
        box.document.strokesAt(box.document.clampCurrentFrame(), box.currentLayerIndex());
    if (!cel) return;
    for (size_t i = 0; i < cel->size(); ++i) {
        for (const RKPaintPoint& p : (*cel)[i].points) {
            if (pointInSelectionPolygon(polygon, {p.x, p.y})) {
                indices.push_back(int32_t(i));
                // One point inside is enough; leaving here keeps a stroke's index from being added
                // twice.
                break;
            }
        }
    }
    // The bounds enclose the polygon, not the strokes found: (10,20), (40,20), (40,60) give x 10,
    // y 20, width 30, height 40. An empty polygon, or a missing cel above, leaves the caller's
    // bounds as they were.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const glm::vec2& p : polygon) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    if (!polygon.empty()) bounds = ofRectangle(x0, y0, x1 - x0, y1 - y0);
}
