// The floating mapping panel of the node editor: opening and closing, its
// display toggles, keeping it inside the window, the routing of the mouse to
// the corner panel or to the advanced editor, the corner panel itself, the
// mapping history's gestures and undo, and the borders drawn into live output
// windows.
#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

#include "editor/Tooltip.h"
#include "graph/PanelGeometry.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "mapping/MappingGeometry.h"
#include "mapping/MappingHistory.h"
#include "mapping/MappingUiStyle.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"
#include "shaders/RKbox_shader.h"

namespace {
using mapping_ui::kTeal;
using mapping_ui::kAmber;
using mapping_ui::kRed;
using mapping_ui::kDark;
using mapping_ui::pointer;
using mapping_ui::strictlyInside;

// Visible in this source file alone, it sizes the painted title strip. Changing it does not move
// the title bar's hit test or the title buttons, which come from other methods of the editor.
constexpr float kTitleHeight = 30.0f;

// A pointer exactly on the edge does not count as hovering. When it does draw, fill mode stays on,
// so drawPanel switches back to ofNoFill before the icons.
void drawPanelButtonHover(const ofRectangle& r, bool on) {
    if (!strictlyInside(r, pointer())) return;
    ofFill();
    ofSetColor(on ? ofColor(0, 175, 190, 75) : ofColor(40, 48, 56, 230));
    ofDrawRectRounded(r, 3.0f);
}

// Turns a point in 0..1 units into screen pixels: (0.5, 0.25) in a 200 by 100 rectangle at (10,
// 20) becomes (110, 45).
glm::vec2 inRect(glm::vec2 p, float x, float y, float w, float h) { return {x + p.x * w, y + p.y * h}; }

}  // namespace

// ---- Opening, closing, toggles ----

bool RKboxgroup::toggleMappingEditor() {
    // Closing works whatever is selected now; false comes back only when there is no box that can
    // be mapped.
    if (mappingEditor.mappingEditorOpen) {
        closeMappingEditor();
        return true;
    }
    RKbox* selected = getSelectedBox();
    // canMapBox is false for null, so the selected pointer can be used freely below.
    if (!canMapBox(selected)) return false;
    auto* shader = dynamic_cast<RKbox_shader*>(selected);
    // Stays null for a box mapped by its corner parameters.
    const MappingState* advanced = shader && shader->hasAdvancedMapping() ? shader->mappingState() : nullptr;
    // The index and group path locate the box quickly, while the uid is what identifies it when
    // boxes are reordered; followMappedBox relies on having all three.
    mappingEditor.open(getSelectedIndex(), groupPath, selected->uid, advanced);
    // Has to come after open: getMappingBox returns null while the editor is closed, and the clamp
    // would then assume the corner panel even for an advanced box.
    clampMappingPanel();
    return true;
}

void RKboxgroup::closeMappingEditor() {
    mappingEditor.close();
}

void RKboxgroup::followMappedBox() {
    const std::vector<RKbox*>* list = getBoxesAtPath(mappingEditor.mappingGroupPath);
    const auto edited = [&](const RKbox* box) { return box && box->uid == mappingEditor.mappingBoxUid; };
    // The stored index is a shortcut that goes stale when boxes are added, removed or reordered.
    // If the box at index 3 now sits at 2, the uid search finds it and the index becomes 2. If the
    // search fails, the old index stays and the check below closes the editor.
    if (list && (mappingEditor.mappingRootIndex < 0 || mappingEditor.mappingRootIndex >= int32_t(list->size()) ||
                 !edited((*list)[size_t(mappingEditor.mappingRootIndex)]))) {
        const auto it = std::find_if(list->begin(), list->end(), edited);
        if (it != list->end()) mappingEditor.mappingRootIndex = int32_t(it - list->begin());
    }
    // Tests everything again after the possible repair, including canMapBox, since a box can still
    // exist and yet no longer be mappable.
    const bool present = list && mappingEditor.mappingRootIndex >= 0 &&
                         mappingEditor.mappingRootIndex < int32_t(list->size()) &&
                         edited((*list)[size_t(mappingEditor.mappingRootIndex)]) &&
                         canMapBox((*list)[size_t(mappingEditor.mappingRootIndex)]);
    if (!present) closeMappingEditor();
}

bool RKboxgroup::toggleMappingGrid() {
    // False means no mapped box is selected and the flag was left alone; the two toggles below
    // follow the same rule.
    if (!getMappingBox()) return false;
    mappingEditor.mappingShowGrid = !mappingEditor.mappingShowGrid;
    return true;
}

bool RKboxgroup::toggleMappingBorders() {
    if (!getMappingBox()) return false;
    mappingEditor.mappingShowBorders = !mappingEditor.mappingShowBorders;
    return true;
}

bool RKboxgroup::toggleOutputMappingBorders() {
    if (!getMappingBox()) return false;
    // Read for live output windows, separately from mappingShowBorders, which governs the outlines
    // in the panel.
    mappingEditor.mappingShowOutputBorders = !mappingEditor.mappingShowOutputBorders;
    return true;
}

void RKboxgroup::clampMappingPanel() {
    // With no mapping box the cast inside isAdvancedMappingBox yields null, so the panel is
    // clamped as a corner panel.
    mappingEditor.clampPanel(isAdvancedMappingBox(getMappingBox()));
}

// ---- Hit tests ----

bool RKboxgroup::isOverMappingPanel() const {
    return mappingEditor.isOverPanel(pointer());
}

bool RKboxgroup::isOverMappingCloseButton() const {
    return mappingEditor.isOverCloseButton(pointer());
}

bool RKboxgroup::isOverMappingTitleBar() const {
    return mappingEditor.isOverTitleBar(pointer());
}

bool RKboxgroup::isOverMappingResizeCorner() const {
    return mappingEditor.isOverResizeCorner(pointer());
}

// ---- Mouse ----

bool RKboxgroup::mappingPanelMousePressed(int button) {
    if (!mappingEditor.mappingEditorOpen || !isOverMappingPanel()) return false;
    // Must run before the press is routed, because a press may already change the mapping and the
    // gesture has to start from the state before it.
    beginMappingGesture();
    RKbox_shader* box = getMappingBox();
    if (isAdvancedMappingBox(box)) return mappingMousePressed(button);
    return mappingEditor.cornerPanelPressed(box, button, pointer());
}

bool RKboxgroup::mappingPanelMouseDragged(int button) {
    // Drags are not tested against the panel's area, so a corner or handle can be pulled past its
    // edge without being dropped.
    if (isAdvancedMappingBox(getMappingBox())) return mappingMouseDragged(button);
    if (button != 0 || !mappingEditor.mappingPressActive) return false;
    // Moving or resizing the panel comes before the corner drag, so one movement never does both.
    if (mappingEditor.mappingPanel.dragTo(pointer())) {
        clampMappingPanel();
    } else if (mappingEditor.mappingSelectedCorner >= 0) {
        const ofRectangle preview = getMappingPreviewRect();
        const glm::vec2 p = pointer();
        // The position is passed relative to the preview along with its size: a pointer at x 260
        // over a preview starting at 200 and 400 wide arrives as 60 of 400.
        setCornerFromPanel(mappingEditor.mappingSelectedCorner, p.x - preview.x, p.y - preview.y, preview.width,
                           preview.height);
    }
    return true;
}

bool RKboxgroup::mappingPanelMouseReleased(int button) {
    if (isAdvancedMappingBox(getMappingBox())) {
        // The release is handled first so that whatever it changes still falls inside the gesture.
        // The commit then runs even if the release was not taken.
        const bool taken = mappingMouseReleased(button);
        commitMappingGesture();
        return taken;
    }
    // Without an active press the release belongs to someone else and the history is left
    // untouched.
    if (button != 0 || !mappingEditor.mappingPressActive) return false;
    commitMappingGesture();
    mappingEditor.mappingSelectedCorner = -1;
    mappingEditor.mappingPanel.endDrag();
    mappingEditor.mappingPressActive = false;
    clampMappingPanel();
    return true;
}

// ---- History ----

void RKboxgroup::beginMappingGesture() {
    mappingEditor.beginGesture(getMappingBox());
}

void RKboxgroup::commitMappingGesture() {
    // The box is looked up afresh here, as in beginMappingGesture, so a change of selection
    // between the two is seen by the commit.
    mappingEditor.commitGesture(getMappingBox());
}

bool RKboxgroup::stepMappingHistory(bool redo) {
    if (!mappingEditor.mappingEditorOpen) return false;
    RKbox_shader* box = getMappingBox();
    if (!box) return false;
    // A false result means there was nothing to step to, yet the method still returns true: the
    // caller learns that the editor took the command, not that the mapping changed.
    const bool stepped = redo ? box->redoMappingEdit() : box->undoMappingEdit();
    if (stepped) {
        notifySelectedEdited();
        // A step may bring back a shape with a different number of points, so the point index can
        // no longer be relied on.
        mappingEditor.selectedMaskPoint = -1;
        const MappingState* state = getEditedMapping();
        // The shape selection survives while its index is still in range. With shape 2 selected
        // and two masks left after the step, 2 >= 2 clears it.
        if (state &&
            mappingEditor.selectedMaskShape >= int32_t(state->layers[size_t(mappingLayerIndex())].masks.size())) {
            mappingEditor.selectedMaskShape = -1;
        }
    }
    return true;
}

// ---- Drawing: corner panel ----

namespace {

void drawCornerQuad(const std::array<glm::vec2, 4>& corners, const ofRectangle& r, int32_t selected) {
    ofPushStyle();
    // A quad that is folded or dented turns red; drawCornerGrid draws nothing for the same shape.
    const ofColor edge = isConvexQuad(corners) ? kTeal : kRed;
    ofNoFill();
    ofSetLineWidth(2.0f);
    ofSetColor(edge);
    // Corners are joined in list order around the quad, and the modulo closes it from corner 3 to
    // 0.
    for (size_t k = 0; k < 4; ++k) {
        ofDrawLine(inRect(corners[k], r.x, r.y, r.width, r.height),
                   inRect(corners[(k + 1) % 4], r.x, r.y, r.width, r.height));
    }
    ofFill();
    for (int32_t k = 0; k < 4; ++k) {
        const glm::vec2 c = inRect(corners[size_t(k)], r.x, r.y, r.width, r.height);
        // A selected value of -1 matches no corner, so all four are drawn at normal size.
        const bool isSelected = k == selected;
        ofSetColor(isSelected ? kAmber : edge);
        ofDrawCircle(c, isSelected ? 12.0f : 9.0f);
        ofSetColor(kDark);
        ofDrawCircle(c, isSelected ? 5.0f : 3.5f);
    }
    ofPopStyle();
}

glm::vec2 bilinear(const std::array<glm::vec2, 4>& c, float u, float v) {
    // Corners run top left, top right, bottom right, bottom left, so the bottom edge goes from
    // c[3] to c[2]. Swapping those two would cross the grid lines.
    const glm::vec2 top = c[0] + (c[1] - c[0]) * u;
    const glm::vec2 bottom = c[3] + (c[2] - c[3]) * u;
    return top + (bottom - top) * v;
}

void drawCornerGrid(const std::array<glm::vec2, 4>& corners, const ofRectangle& r) {
    if (!isConvexQuad(corners)) return;
    ofPushStyle();
    ofFill();
    ofSetColor(kDark, 75);
    std::array<glm::vec2, 4> q;
    for (size_t k = 0; k < 4; ++k) q[k] = inRect(corners[k], r.x, r.y, r.width, r.height);
    // Two triangles sharing the diagonal from 0 to 2 cover a convex quad exactly; this is one
    // reason the method leaves early for other shapes.
    ofDrawTriangle(q[0], q[1], q[2]);
    ofDrawTriangle(q[0], q[2], q[3]);
    ofNoFill();
    ofSetLineWidth(1.0f);
    for (int32_t i = 1; i <= 9; ++i) {
        const float t = float(i) / 10.0f;
        ofSetColor(i == 5 ? ofColor(0, 175, 190, 220) : ofColor(255, 255, 255, 95));
        // With one parameter fixed, bilinear traces a straight line, so two end points are enough.
        // They stay in 0..1 units for the clipping and are turned into pixels when drawn.
        const std::array<std::array<glm::vec2, 2>, 2> lines{
            {{bilinear(corners, 0.0f, t), bilinear(corners, 1.0f, t)},
             {bilinear(corners, t, 0.0f), bilinear(corners, t, 1.0f)}}};
        for (const auto& line : lines) {
            glm::vec2 a, b;
            // The points a and b are read only after the clip reports success, so a line with no
            // part inside the quad is skipped.
            if (clipSegmentToQuad(corners, line[0], line[1], &a, &b)) {
                ofDrawLine(inRect(a, r.x, r.y, r.width, r.height), inRect(b, r.x, r.y, r.width, r.height));
            }
        }
    }
    ofPopStyle();
}

}  // namespace

void RKboxgroup::drawMappingPanel() {
    mappingEditor.drawPanel(getMappingBox());
}

void MappingEditor::drawPanel(RKbox_shader* box) {
    if (!mappingEditorOpen || !box) return;
    // An advanced box has its own drawing; everything below is the corner panel.
    if (box->hasAdvancedMapping()) {
        drawAdvanced(box);
        return;
    }
    // Clamping at each draw brings the panel back into place after its surroundings change size,
    // without waiting for a drag.
    clampPanel(false);
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    const ofRectangle& r = mappingPanel.rect;
    const float x = r.x, y = r.y, w = r.width, h = r.height;
    ofFill();
    ofSetColor(0, 0, 0, 105);
    // The shadow goes first, offset by 3 and 4 pixels, so the panel covers all but its right and
    // bottom rim.
    ofDrawRectRounded(x + 3.0f, y + 4.0f, w, h, 6.0f);
    ofSetColor(18, 18, 22, 245);
    ofDrawRectRounded(x, y, w, h, 6.0f);
    ofSetColor(15, 20, 25, 245);
    ofDrawRectRounded(x, y, w, kTitleHeight, 6.0f);
    ofNoFill();
    ofSetLineWidth(2.0f);
    ofSetColor(kTeal, 225);
    ofDrawRectRounded(x, y, w, h, 6.0f);

    std::string title = "MAP - " + box->nombre;
    // Keeps 117 pixels clear of the title: a panel 417 wide leaves 300. The floor of 20 stops a
    // narrow panel from giving a negative width. The loop below trims the title from its end until
    // it fits.
    const float room = std::max(20.0f, w - 117.0f);
    while (!title.empty() && p_font.isLoaded() && p_font.stringWidth(title) > room) title.pop_back();
    ofSetColor(kTeal);
    if (p_font.isLoaded()) p_font.drawString(title, x + 10.0f, y + 21.0f);

    const ofRectangle borders = titleButtonRect(0);
    const ofRectangle grid = titleButtonRect(1);
    const ofRectangle output = titleButtonRect(2);
    const ofRectangle close = titleButtonRect(3);
    // Hover backgrounds are painted before the icons, which would otherwise be hidden under them.
    drawPanelButtonHover(borders, mappingShowBorders);
    drawPanelButtonHover(grid, mappingShowGrid);
    drawPanelButtonHover(output, mappingShowOutputBorders);
    ofNoFill();
    ofSetLineWidth(1.4f);
    const auto iconColour = [](bool on) { ofSetColor(on ? kTeal : ofColor(200)); };
    {
        const float cx = borders.getCenter().x, cy = borders.getCenter().y;
        iconColour(mappingShowBorders);
        const float l = cx - 6.0f, t = cy - 5.0f, rr = cx + 6.0f, b = cy + 5.0f, s = 3.5f;
        ofDrawLine(l, t, l + s, t);
        ofDrawLine(l, t, l, t + s);
        ofDrawLine(rr, t, rr - s, t);
        ofDrawLine(rr, t, rr, t + s);
        ofDrawLine(l, b, l + s, b);
        ofDrawLine(l, b, l, b - s);
        ofDrawLine(rr, b, rr - s, b);
        ofDrawLine(rr, b, rr, b - s);
    }
    {
        const float cx = grid.getCenter().x, cy = grid.getCenter().y;
        iconColour(mappingShowGrid);
        ofDrawRectRounded(cx - 6.0f, cy - 6.0f, 12.0f, 12.0f, 1.5f);
        ofDrawLine(cx, cy - 6.0f, cx, cy + 6.0f);
        ofDrawLine(cx - 6.0f, cy, cx + 6.0f, cy);
    }
    {
        const float cx = output.getCenter().x, cy = output.getCenter().y;
        iconColour(mappingShowOutputBorders);
        ofDrawRectRounded(cx - 6.0f, cy - 4.5f, 12.0f, 9.0f, 1.5f);
        ofDrawLine(cx - 2.5f, cy + 6.0f, cx + 2.5f, cy + 6.0f);
        ofDrawLine(cx, cy + 4.5f, cx, cy + 6.0f);
    }
    const bool closeHover = strictlyInside(close, pointer());
    if (closeHover) {
        ofFill();
        ofSetColor(kRed, 145);
        ofDrawRectRounded(close, 3.0f);
    }
    ofNoFill();
    ofSetLineWidth(1.5f);
    ofSetColor(closeHover ? kRed : ofColor(200));
    ofDrawLine(close.x + 5.0f, close.y + 5.0f, close.x + 13.0f, close.y + 13.0f);
    ofDrawLine(close.x + 13.0f, close.y + 5.0f, close.x + 5.0f, close.y + 13.0f);

    // The same layout getMappingPreviewRect gives for a corner box, so the corners are drawn where
    // the mouse drags them.
    const ofRectangle preview = previewRect(false);
    ofFill();
    ofSetColor(kDark);
    ofDrawRectangle(preview);
    // White keeps the picture from being tinted by the dark colour just used. Until the buffer is
    // allocated, the dark rectangle stands alone.
    ofSetColor(255);
    if (box->fbo.isAllocated()) box->fbo.draw(preview.x, preview.y, preview.width, preview.height);
    const std::array<glm::vec2, 4> corners = cornerValues(&box->parameters);
    // The grid comes before the quad so that the corner discs stay on top of its lines.
    if (mappingShowGrid) drawCornerGrid(corners, preview);
    if (mappingShowBorders) drawCornerQuad(corners, preview, mappingSelectedCorner);

    ofNoFill();
    ofSetLineWidth(1.2f);
    ofSetColor(kTeal, 210);
    ofDrawLine(x + w - 18.0f, y + h - 4.0f, x + w - 4.0f, y + h - 18.0f);
    ofDrawLine(x + w - 11.7f, y + h - 4.0f, x + w - 4.0f, y + h - 11.7f);

    tooltipAtRect("Toggle mapping borders and corners", borders);
    tooltipAtRect("Toggle mapping calibration grid", grid);
    tooltipAtRect(
        mappingShowOutputBorders ? "Hide mapping borders in render window" : "Show mapping borders in render window",
        output);
    tooltipAtRect("Close mapping editor", close);
    tooltipAt("Resize mapping editor", x + w - 18.0f, y + h - 18.0f, 18.0f, 18.0f);
    ofPopStyle();
}

// ---- Live output windows ----

void RKboxgroup::drawMappingBordersInOutput(bool mainRender, const std::string& uid, float x, float y, float w,
                                            float h) {
    if (!mappingEditor.mappingEditorOpen || mappingEditor.mappingRootIndex < 0) return;
    int32_t root = mappingEditor.mappingRootIndex;
    // A live window shows a top-level box, so for a box inside groups the outermost group decides.
    // With path {4, 1} and box index 2, the window has to be showing box 4.
    if (!mappingEditor.mappingGroupPath.empty()) {
        root = mappingEditor.mappingGroupPath.front();
        if (root < 0) return;
    }
    if (root >= int32_t(boxes.size())) return;
    bool shown = false;
    // The main render is matched by the active index, other windows by looking up their uid and
    // comparing the box itself.
    if (mainRender) {
        shown = activeRenderIndexRef && *activeRenderIndexRef == root;
    } else {
        shown = findBoxByUid(uid) == boxes[size_t(root)];
    }
    if (!shown || !mappingEditor.mappingShowOutputBorders) return;
    // getMappingBox is null unless the edited box is also the selected one, so the borders vanish
    // from the output while another box is selected.
    mappingEditor.drawOutputBorders(getMappingBox(), ofRectangle(x, y, w, h));
}

void MappingEditor::drawOutputBorders(RKbox_shader* box, const ofRectangle& picture) const {
    if (!box) return;
    if (box->hasAdvancedMapping()) {
        // Borders are forced on, and the editor's zoom and marquee are left out.
        drawOverlay(box->mappingState(), picture, true, false);
    } else {
        drawCornerQuad(cornerValues(&box->parameters), picture, mappingSelectedCorner);
    }
}

// ---- Panel rectangles and the edited box ----

ofRectangle RKboxgroup::getMappingPanelRect() const {
    return mappingEditor.mappingPanel.rect;
}

void RKboxgroup::setMappingPanelRect(float x, float y, float width, float height) {
    mappingEditor.mappingPanel.rect.set(x, y, width, height);
    // The stored rectangle can therefore differ from the one passed in.
    clampMappingPanel();
}

ofRectangle RKboxgroup::getMappingPanelBounds() const {
    // Empty while the editor is closed, whereas getMappingPanelRect still returns the last
    // position.
    return mappingEditor.mappingEditorOpen ? mappingEditor.mappingPanel.rect : ofRectangle();
}

ofRectangle RKboxgroup::getMappingTitleButtonRect(int32_t k) const {
    return mappingEditor.titleButtonRect(k);
}

ofRectangle RKboxgroup::getMappingPreviewRect() const {
    return mappingEditor.previewRect(isAdvancedMappingBox(getMappingBox()));
}

bool RKboxgroup::isAdvancedMappingBox(const RKbox* box) const {
    const auto* shader = dynamic_cast<const RKbox_shader*>(box);
    return shader && shader->hasAdvancedMapping();
}

RKbox_shader* RKboxgroup::getMappingBox() const {
    // Index, path and uid must all agree. The index alone could name a different box after a
    // reorder, until followMappedBox corrects it.
    if (!mappingEditor.mappingEditorOpen || getSelectedIndex() != mappingEditor.mappingRootIndex ||
        groupPath != mappingEditor.mappingGroupPath)
        return nullptr;
    RKbox* box = getSelectedBox();
    if (!box || box->getTipo() != int32_t(BoxKind::shader)) return nullptr;
    auto* shader = dynamic_cast<RKbox_shader*>(box);
    if (!shader || shader->uid != mappingEditor.mappingBoxUid) return nullptr;
    // The conditional applies to the whole "or": a box with neither an advanced mapping nor a
    // complete set of corner parameters gives null.
    return isAdvancedMappingBox(shader) || findCornerParams(shader).isComplete() ? shader : nullptr;
}

bool RKboxgroup::canMapBox(const RKbox* box) const {
    // Asks the same of the box as getMappingBox does but ignores the editor's state, so it can be
    // used before opening.
    if (!box || box->getTipo() != int32_t(BoxKind::shader)) return false;
    return isAdvancedMappingBox(box) || findCornerParams(box).isComplete();
}

CornerParamIndices RKboxgroup::findCornerParams(const RKbox* box) {
    return findCornerParamIndices(box ? &box->parameters : nullptr);
}

std::array<glm::vec2, 4> RKboxgroup::getCornerValues(const RKbox* box) {
    return cornerValues(box ? &box->parameters : nullptr);
}
