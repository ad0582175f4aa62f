// The mapping overlay: the selected layer of the edited box drawn over a
// picture of its output (the editor's preview, or a live output window): the
// curved calibration grid, the surface edges, the mask outlines and the marks
// of the current tool. It only draws.
#include <algorithm>
#include <array>

#include "graph/RKboxgroup.h"
#include "mapping/MappingGeometry.h"
#include "mapping/MappingUiStyle.h"
#include "platform/gl/graphics.h"
#include "shaders/RKbox_shader.h"

namespace {
using mapping_ui::kTeal;
using mapping_ui::kAmber;
using mapping_ui::kDark;

// Leaves fill mode on and the colour changed, so code that strokes outlines after a dot has to
// call ofNoFill again, as the marquee code in drawOverlay does.
void dot(glm::vec2 p, float radius, const ofColor& colour) {
    ofFill();
    ofSetColor(colour);
    ofDrawCircle(p, radius);
}

}  // namespace

// ---- Canvas members ----

void RKboxgroup::drawMappingOverlay(float x, float y, float w, float h, bool borders, bool editorView) {
    mappingEditor.drawOverlay(getEditedMapping(), ofRectangle(x, y, w, h), borders, editorView);
}

void RKboxgroup::drawMoveTargetMarks(const MappingLayer& layer, const PreviewMapping& view) {
    mappingEditor.drawMoveTargetMarks(layer, view);
}

// ---- The editor's overlay ----

// The MOVE target: its outline, dashed bounds with corner squares and, for
// mask shapes, the rotation handle.
void MappingEditor::drawMoveTargetMarks(const MappingLayer& layer, const PreviewMapping& view) const {
    ofRectangle b;
    // With nothing to mark this ends before a style is touched; otherwise b holds the target's
    // bounds in layer coordinates.
    if (!targetBounds(layer, b)) return;
    const bool masks = moveTarget == MoveTarget::Masks;
    const ofColor highlight = masks ? kAmber : kTeal;
    // Each vertex goes through the view on its own, so zoom and pan move the points while the line
    // width stays in screen pixels. The mapped copy starts out open, which is why the caller has
    // to say whether to close it.
    const auto screenLine = [&](const ofPolyline& line, bool closed) {
        ofPolyline mapped;
        for (const glm::vec3& v : line.getVertices()) {
            const glm::vec2 q = view.toScreen({v.x, v.y});
            mapped.addVertex(q.x, q.y);
        }
        if (closed) mapped.close();
        mapped.draw();
    };
    // The style changes from here on are not undone in this method; drawOverlay calls it between
    // its own push and pop.
    ofNoFill();
    ofSetLineWidth(3.0f);
    ofSetColor(highlight);
    if (!masks) {
        screenLine(surfacePolyline(layer.surface), false);
    } else {
        for (int32_t index : selectedMaskShapes) {
            // The selection stores indices, and an undo step can shrink the mask list without
            // trimming them. With two masks and a selection of {0, 5}, shape 0 is drawn and 5 is
            // skipped.
            if (index < 0 || size_t(index) >= layer.masks.size()) continue;
            const MaskShape& shape = layer.masks[size_t(index)];
            screenLine(maskShapePolyline(shape), shape.closed);
        }
    }
    const glm::vec2 tl = view.toScreen({b.x, b.y});
    const glm::vec2 tr = view.toScreen({b.getRight(), b.y});
    const glm::vec2 bl = view.toScreen({b.x, b.getBottom()});
    const glm::vec2 br = view.toScreen({b.getRight(), b.getBottom()});
    ofSetLineWidth(1.0f);
    ofSetColor(255, 255, 255, 130);
    drawDashedLine(tl, tr, 5.0f);
    drawDashedLine(tr, br, 5.0f);
    drawDashedLine(br, bl, 5.0f);
    drawDashedLine(bl, tl, 5.0f);
    ofFill();
    // A 6 pixel square over an 8 pixel dark one leaves a dark rim of 1 pixel, so the mark stays
    // visible on bright pictures.
    for (const glm::vec2& c : {tl, tr, bl, br}) {
        ofSetColor(kDark);
        ofDrawRectangle(c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f);
        ofSetColor(highlight);
        ofDrawRectangle(c.x - 3.0f, c.y - 3.0f, 6.0f, 6.0f);
    }
    // A surface target ends here; the handle below belongs to mask shapes.
    if (!masks) return;
    const glm::vec2 h = targetHandlePos(b, view.rect);
    ofSetColor(226, 174, 64, 180);
    ofSetLineWidth(1.2f);
    ofDrawLine(h, tr);
    ofNoFill();
    ofDrawCircle(h, 7.0f);
    ofFill();
    // The arrowhead straddles the 7 pixel circle: two of its points lie about 6 pixels from the
    // centre and the tip about 9.
    ofDrawTriangle(h.x + 4.0f, h.y - 4.0f, h.x + 8.0f, h.y - 5.0f, h.x + 6.0f, h.y - 1.0f);
}

// Draws in layers, later ones on top: grid, outlines, tool marks, marquee. The borders argument
// forces the outlines on and also enables the tool marks, while mappingShowBorders alone gives
// outlines without marks. The editorView argument applies the editor's zoom and centre and admits
// the MOVE marks and the marquee.
void MappingEditor::drawOverlay(const MappingState* state, const ofRectangle& picture, bool borders,
                                bool editorView) const {
    if (!state) return;
    const MappingLayer& layer = state->layers[size_t(layerIndexOf(*state))];
    PreviewMapping view;
    view.rect = picture;
    // A live window keeps the default zoom and centre of PreviewMapping, so panning in the editor
    // does not shift the lines over the real output.
    if (editorView) {
        view.zoom = mappingViewZoom;
        view.center = mappingViewCenter;
    }
    const glm::vec2 origin = view.origin();
    const glm::vec2 scale = view.scale();
    const MappingSurface& s = layer.surface;
    const auto edge = [&](glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
        drawCubicEdge(a, b, c, d, origin.x, origin.y, scale.x, scale.y);
    };

    ofPushStyle();
    ofNoFill();
    ofSetLineWidth(1.0f);
    if (mappingShowGrid) {
        // Nine lines at 0.1 to 0.9; the patch's own edges at 0 and 1 are left to the border code.
        // The fifth, at 0.5, is teal to mark the middle.
        for (int32_t i = 1; i <= 9; ++i) {
            ofSetColor(i == 5 ? ofColor(0, 175, 190, 210) : ofColor(255, 255, 255, 90));
            ofPolyline row, column;
            // Each line is sampled at 33 points, giving 32 short segments, so it bends with the
            // surface. The row fixes the second patch parameter and the column the first.
            for (int32_t j = 0; j <= 32; ++j) {
                row.addVertex(view.toScreen(surfacePatchPoint(s, float(j) / 32.0f, float(i) / 10.0f)));
                column.addVertex(view.toScreen(surfacePatchPoint(s, float(i) / 10.0f, float(j) / 32.0f)));
            }
            row.draw();
            column.draw();
        }
    }
    if (mappingShowBorders || borders) {
        ofSetColor(kTeal);
        ofSetLineWidth(2.0f);
        // Points 0 to 3 are the corners and 4 to 11 the curve controls, two per edge. The third
        // edge runs from corner 3 to 2 and the fourth from 0 to 3, so their controls must be
        // passed in that direction or the curve twists.
        edge(s[0], s[4], s[5], s[1]);
        edge(s[1], s[6], s[7], s[2]);
        edge(s[3], s[8], s[9], s[2]);
        edge(s[0], s[10], s[11], s[3]);
        for (size_t index = 0; index < layer.masks.size(); ++index) {
            const MaskShape& shape = layer.masks[index];
            const size_t n = shape.points.size();
            // Fewer than two points make no edge. This test also keeps n - 1 below from wrapping
            // around on an empty open shape.
            if (n < 2) continue;
            const bool selected = std::find(selectedMaskShapes.begin(), selectedMaskShapes.end(), int32_t(index)) !=
                                  selectedMaskShapes.end();
            ofSetColor(selected ? kAmber : ofColor(226, 174, 64, 135));
            ofSetLineWidth(selected ? 2.0f : 1.3f);
            // Four points give four edges when closed, the last from point 3 back to 0 through the
            // modulo, and three when open.
            const size_t edges = shape.closed ? n : n - 1;
            for (size_t i = 0; i < edges; ++i) {
                const MaskPoint& a = shape.points[i];
                const MaskPoint& b = shape.points[(i + 1) % n];
                // One smooth end is enough to make the edge a curve; it leaves a by its out handle
                // and reaches b by its in handle.
                if (a.smooth || b.smooth) {
                    edge(a.anchor, a.out, b.in, b.anchor);
                } else {
                    ofDrawLine(view.toScreen(a.anchor), view.toScreen(b.anchor));
                }
            }
        }
    }
    if (borders) {
        // With the MOVE tool in a live window this is false, so the next branch draws the full
        // corner and point marks there instead.
        const bool moveMarks = mappingTool == MappingTool::Move && editorView;
        if (moveMarks) {
            for (size_t c = 0; c < 4; ++c) dot(view.toScreen(s[c]), 2.5f, ofColor(0, 175, 190, 130));
            for (const MaskShape& shape : layer.masks) {
                for (const MaskPoint& p : shape.points) dot(view.toScreen(p.anchor), 2.5f, ofColor(226, 174, 64, 130));
            }
            drawMoveTargetMarks(layer, view);
        } else if (mappingTool != MappingTool::Masks) {
            // Curve handles appear when switched on, and also whenever an edge is already curved,
            // so a bent edge never hides what bends it.
            const bool handles = mappingHandlesShown || surfaceHasCurvedEdges(s);
            for (int32_t c = 0; c < 4; ++c) {
                const glm::vec2 corner = view.toScreen(s[size_t(c)]);
                if (handles) {
                    for (int32_t hnd : cornerHandles(c)) {
                        const glm::vec2 hp = view.toScreen(s[size_t(hnd)]);
                        ofSetLineWidth(1.0f);
                        ofSetColor(200, 200, 200, 145);
                        ofDrawLine(corner, hp);
                        dot(hp, 4.0f, ofColor(200));
                    }
                }
                dot(corner, 8.0f, kTeal);
                dot(corner, 3.0f, kDark);
            }
            for (size_t si = 0; si < layer.masks.size(); ++si) {
                const std::vector<MaskPoint>& points = layer.masks[si].points;
                for (size_t pi = 0; pi < points.size(); ++pi) {
                    // Both indices must match, so a value of -1 in either one selects nothing.
                    const bool selected = int32_t(si) == selectedMaskShape && int32_t(pi) == selectedMaskPoint;
                    dot(view.toScreen(points[pi].anchor), selected ? 5.0f : 3.5f,
                        selected ? kAmber : ofColor(226, 174, 64, 150));
                }
            }
        } else {
            for (size_t si = 0; si < layer.masks.size(); ++si) {
                const std::vector<MaskPoint>& points = layer.masks[si].points;
                for (size_t pi = 0; pi < points.size(); ++pi) {
                    const MaskPoint& p = points[pi];
                    const glm::vec2 anchor = view.toScreen(p.anchor);
                    if (int32_t(si) == selectedMaskShape && int32_t(pi) == selectedMaskPoint) {
                        // Handles show for the selected point alone, and then only if it is
                        // smooth. The anchor dot comes after them and covers the line ends.
                        if (p.smooth) {
                            ofSetLineWidth(1.0f);
                            ofSetColor(200, 200, 200, 150);
                            ofDrawLine(anchor, view.toScreen(p.in));
                            ofDrawLine(anchor, view.toScreen(p.out));
                            dot(view.toScreen(p.in), 4.0f, ofColor(200));
                            dot(view.toScreen(p.out), 4.0f, ofColor(200));
                        }
                        dot(anchor, 7.0f, kAmber);
                    } else {
                        dot(anchor, 5.0f,
                            int32_t(si) == selectedMaskShape ? ofColor(255) : ofColor(255, 255, 255, 145));
                    }
                }
            }
        }
    }
    if (editorView && mappingDragKind == MappingDragKind::Marquee) {
        // The marquee can be dragged in any direction: from (50, 40) to (20, 70) gives left 20,
        // top 40 and a size of 30 by 30. Its corners are used as screen positions, without the
        // view.
        const float left = std::min(marqueeStart.x, marqueeEnd.x), top = std::min(marqueeStart.y, marqueeEnd.y);
        const ofRectangle m(left, top, std::abs(marqueeEnd.x - marqueeStart.x),
                            std::abs(marqueeEnd.y - marqueeStart.y));
        ofFill();
        ofSetColor(kAmber, 30);
        ofDrawRectangle(m);
        ofNoFill();
        ofSetLineWidth(1.2f);
        ofSetColor(kAmber);
        ofDrawRectangle(m);
    }
    ofPopStyle();
}
