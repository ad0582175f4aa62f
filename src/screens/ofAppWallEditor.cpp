// The WALL tab of the LIVE OUTPUTS section: the selected output's tile
// controls, the controls for the whole installation (mode, SPLIT, preview),
// the tile canvas with its status line, the room view of measured screens,
// and the presses and drags that select, move and resize tiles. The
// computations live in mapping/WallMath; every change is saved at once, a
// drag when it ends.
#include "app/ofApp.h"
#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/rk_constants.h"
#include "mapping/LiveOutputMath.h"
#include "mapping/WallMath.h"

namespace {

const ofColor kAccent(0, 175, 190);
const ofColor kMuted(100, 110, 120);
const ofColor kGreen(46, 190, 120);
const ofColor kAmber(226, 174, 64);

// All tones are listed and there is no default case, so a compiler that warns about incomplete
// switches can point out a new one. The return at the end serves Muted.
ofColor toneColour(WallTone tone) {
    switch (tone) {
        case WallTone::Warning: return kAmber;
        case WallTone::Good: return kGreen;
        case WallTone::Muted: break;
    }
    return kMuted;
}

}  // namespace

// ---- Geometry ----

bool ofApp::validSelectedOutput() const { return selectedOutput >= 0 && size_t(selectedOutput) < liveOutputs.size(); }

// A crop is stored as fractions of the source and is scaled to the canvas here. On a canvas at x
// 100 and 400 wide, a crop with x 0.25 and w 0.5 starts at 200 and is 200 wide.
ofRectangle ofApp::wallTileRect(const LiveOutputsLayout& l, int32_t index) const {
    // An index outside the list gives an empty rectangle, so callers need no check of their own
    // before drawing or hit testing.
    if (index < 0 || size_t(index) >= liveOutputs.size()) return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    // Clamping applies to the copy used for display; the crop stored in the output stays as it is.
    const WallCrop c = clampWallCrop(cropOf(liveOutputs[size_t(index)]));
    const ofRectangle& a = l.canvasRect;
    return ofRectangle(a.x + a.width * float(c.x), a.y + a.height * float(c.y), a.width * float(c.w),
                       a.height * float(c.h));
}

// The canvas pictures one source at a time, that of the selected output. Tiles of other sources
// are left out, since their fractions refer to a different picture.
bool ofApp::isCanvasTile(int32_t index) const {
    if (!validSelectedOutput() || index < 0 || size_t(index) >= liveOutputs.size()) return false;
    const LiveOutput& o = liveOutputs[size_t(index)];
    const LiveOutput& selected = liveOutputs[size_t(selectedOutput)];
    if (!o.crop_enabled || o.source_mode != selected.source_mode) return false;
    // The uid counts only for fixed boxes. In other modes an equal mode is enough, and a uid left
    // over in the output is ignored.
    return o.source_mode != kOutputSourceFixedBox || o.source_uid == selected.source_uid;
}

// The bounds are turned into a float rectangle in measured units, not pixels. drawRoomView works
// with WallBounds directly because it also needs valid().
ofRectangle ofApp::spatialBounds() const {
    const WallBounds b = spatialBoundsOf(liveOutputs);
    return ofRectangle(float(b.x), float(b.y), float(b.w), float(b.h));
}

void ofApp::applySpatialLayout() {
    // Nothing happens in FREEFORM, so callers can use this after a change without testing the
    // mode, and crops set by hand are not overwritten.
    if (wallSpatialMode) applySpatialCrops(liveOutputs);
}

ofRectangle ofApp::roomTileRect(const LiveOutputsLayout& l, int32_t index) const {
    if (index < 0 || size_t(index) >= liveOutputs.size()) return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    // The bounds of all outputs go into each tile, so moving or resizing one screen can shift the
    // picture of the others.
    return roomTileRectFor(spatialBoundsOf(liveOutputs), l.canvasRect, liveOutputs[size_t(index)]);
}

// ---- Drawing ----

void ofApp::drawWallField(const ofRectangle& r, int32_t field, bool disabled) {
    // Field numbers 2 to 6 belong to the selected output, and 7 and 8 to the split grid. The
    // latter are shifted by 7 for the split arrays, so field 8 reads splitFieldText[1].
    const bool split = field >= 7;
    const std::string& text =
        split ? liveOutputsEditor.splitFieldText[size_t(field - 7)] : liveOutputsEditor.outputFieldText[size_t(field)];
    const bool editing =
        split ? liveOutputsEditor.splitEditField == field - 7 : liveOutputsEditor.outputEditField == field;
    if (!editing) {
        drawOutputsButton(*this, r, text, false, disabled);
        return;
    }
    const bool all = split ? liveOutputsEditor.splitFieldSelectAll : liveOutputsEditor.outputFieldSelectAll;
    const int32_t cursor = split ? liveOutputsEditor.splitFieldCursor : liveOutputsEditor.outputFieldCursor;
    // For a full selection the button is drawn empty and the text is put on top with its
    // highlight; drawing the label as well would print it twice. An empty text gets a caret
    // instead.
    if (all && !text.empty()) {
        drawOutputsButton(*this, r, "", true, disabled);
        drawLabelWithBackground(uiFont, text, r.x + 7.0f, r.getBottom() - 8.0f, r.height - 8.0f);
    } else {
        drawOutputsButton(*this, r, text, true, disabled);
        drawTextCaret(uiFont, text, cursor, r.x + 7.0f, r.getCenter().y, r.height - 8.0f);
    }
}

void ofApp::drawOutputDetail(const LiveOutputsLayout& l, float F) {
    if (!validSelectedOutput()) return;
    // The rest reads the selected output through this reference, so the list must not change
    // during drawing.
    const LiveOutput& output = liveOutputs[size_t(selectedOutput)];
    const glm::vec2 source = outputSourceSize(output);
    const glm::vec2 window = outputWindowSize(output);
    const bool spatial = wallSpatialMode;
    const bool tiled = output.crop_enabled;

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(200);
    const auto label = [&](const char* text, const ofRectangle& row) {
        uiFont.drawString(text, F, row.getBottom() - 7.0f);
    };
    label("Tiled", l.tiledRect);
    // Fields 2 and 3 share the position row, and 4 and 5 the size row, so a label takes its height
    // from the first of each pair. In SPATIAL the same fields hold measured millimetres.
    label(spatial ? "Position mm" : "Position X/Y", l.fieldRects[2]);
    label(spatial ? "Size mm" : "Size W/H", l.fieldRects[4]);
    label("Overscan", l.fieldRects[6]);
    label("Mode", l.modeRect);
    label("Split", l.fieldRects[7]);
    label("Preview", l.previewRect);

    const float right = l.getRight() - 14.0f;
    ofSetLineWidth(1.0f);
    ofSetColor(55, 55, 65, 150);
    // The rule separates what acts on the selected output from the mode, split and preview
    // controls, which are not tied to it.
    ofDrawLine(F, l.allOutputsLineY + 8.0f, right, l.allOutputsLineY + 8.0f);
    ofSetColor(kAccent);
    uiFont.drawString("ALL OUTPUTS", F, l.allOutputsLineY + 28.0f);
    ofSetColor(kMuted);
    uiFont.drawString("applies to the whole installation", F + uiFont.stringWidth("ALL OUTPUTS") + 10.0f,
                      l.allOutputsLineY + 28.0f);

    drawOutputsButton(*this, l.tiledRect, tiled ? "ON" : "OFF", tiled, false);
    drawOutputsButton(*this, l.modeRect, spatial ? "SPATIAL (measured mm)" : "FREEFORM (canvas px)", spatial, false);
    drawOutputsButton(*this, l.previewRect, liveOutputsEditor.wallRoomView ? "ROOM" : "CANVAS",
                      liveOutputsEditor.wallRoomView, false);
    drawOutputsButton(*this, l.patternRect, output.test_pattern ? "PATTERN ON" : "PATTERN OFF", output.test_pattern,
                      false);
    // The disabled look follows the same condition that wallMousePressed uses to ignore a press on
    // these fields.
    for (int32_t field = 2; field <= 6; ++field) drawWallField(l.fieldRects[size_t(field)], field, !tiled);
    // The button shows the sign of the stored bezel, which its press flips; zero shows as "+".
    drawOutputsButton(*this, l.fieldRects[10], output.bezel_px < 0 ? "-" : "+", output.bezel_px < 0, !tiled);
    // In SPATIAL the crops are derived from the measurements, so a size matched to the window
    // would be overwritten. wallMousePressed tests the same two conditions, and both places must
    // stay in step.
    drawOutputsButton(*this, l.fieldRects[11], "MATCH AR", false, !tiled || spatial);
    drawOutputsButton(*this, l.fieldRects[12], "MATCH RES", false, !tiled || spatial);
    drawWallField(l.fieldRects[7], 7, false);
    drawWallField(l.fieldRects[8], 8, false);
    drawOutputsButton(*this, l.fieldRects[9], "SPLIT", false, false);

    const ofRectangle& canvasArea = l.canvasRect;
    // The room replaces the whole canvas part, status line included. This branch leaves early and
    // has to pop the style itself.
    if (liveOutputsEditor.wallRoomView) {
        drawRoomView(l);
        ofSetColor(kMuted);
        uiFont.drawString(spatial ? "Room view - screens at their measured positions"
                                  : "Room view needs measured positions (switch to SPATIAL)",
                          F, canvasArea.getBottom() + 15.0f);
        tooltipAtRect("Drag a tile to move it, drag a corner to resize. Edges snap to the canvas and to other tiles.",
                      l.previewRect);
        tooltipAtRect("Replace the content with an alignment pattern: labelled rings at 2/4/6/8% and the screen number",
                      l.patternRect);
        ofPopStyle();
        return;
    }

    ofFill();
    ofSetColor(12, 16, 20);
    ofDrawRectRounded(canvasArea, 4.0f);
    ofNoFill();
    ofSetColor(55, 55, 65, 200);
    ofDrawRectRounded(canvasArea, 4.0f);

    // The status input starts with the selected output's data and collects its tiles in the
    // drawing loop, so the text speaks of exactly the tiles that are shown.
    WallStatusInput status;
    status.selectedTiled = tiled;
    status.spatial = spatial;
    status.bounds = spatialBoundsOf(liveOutputs);
    status.sourceW = source.x;
    status.sourceH = source.y;
    status.cropPixels = outputCropRect(output);
    status.windowW = window.x;
    status.windowH = window.y;
    for (int32_t i = 0; i < int32_t(liveOutputs.size()); ++i) {
        if (!isCanvasTile(i)) continue;
        // The clamped crop is handed over, the same one wallTileRect draws, so picture and status
        // can't differ.
        status.tiles.push_back(clampWallCrop(cropOf(liveOutputs[size_t(i)])));
        const ofRectangle t = wallTileRect(l, i);
        const bool selected = i == selectedOutput;
        ofFill();
        ofSetColor(selected ? ofColor(0, 175, 190, 70) : ofColor(100, 110, 120, 45));
        ofDrawRectangle(t);
        ofNoFill();
        ofSetLineWidth(selected ? 2.0f : 1.0f);
        ofSetColor(selected ? kAccent : kMuted);
        ofDrawRectangle(t);
        ofSetLineWidth(1.0f);
        // The number is left out of tiles too small to hold it: a tile 20 pixels wide gets only
        // its frame.
        if (t.width > 26.0f && t.height > 14.0f) {
            ofFill();
            ofSetColor(selected ? ofColor(255) : ofColor(200));
            uiFont.drawString(std::to_string(i + 1), t.x + 4.0f, t.getBottom() - 4.0f);
        }
        if (selected) {
            ofFill();
            // Each handle is an accent square of 6 pixels on a dark one of 8, which leaves a rim
            // of 1 pixel that sets it off from the tile. The area that reacts to a press is a
            // separate distance, kWallCornerGrabPixels, in wallCanvasPressed.
            for (const glm::vec2& c : {glm::vec2(t.x, t.y), glm::vec2(t.getRight(), t.y), glm::vec2(t.x, t.getBottom()),
                                      glm::vec2(t.getRight(), t.getBottom())}) {
                ofSetColor(12, 16, 20);
                ofDrawRectangle(c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f);
                ofSetColor(kAccent);
                ofDrawRectangle(c.x - 3.0f, c.y - 3.0f, 6.0f, 6.0f);
            }
        }
    }
    // The line can be worked out only now, after the loop has added all tiles.
    const WallStatus line = wallStatusLine(status);
    ofFill();
    ofSetColor(toneColour(line.tone));
    uiFont.drawString(line.text, F, canvasArea.getBottom() + 15.0f);

    tooltipAtRect("Show only a sub-rectangle of the source on this output", l.tiledRect);
    tooltipAtRect("Canvas pixels hidden by this monitor's frame, inset on all four sides", l.fieldRects[6]);
    tooltipAtRect("Solve height from width so the tile matches this output's window aspect", l.fieldRects[11]);
    tooltipAtRect("Set the tile's canvas-pixel size from this output's window resolution", l.fieldRects[12]);
    tooltipAtRect("Fill every enabled output from a columns x rows grid", l.fieldRects[9]);
    tooltipAtRect("SPATIAL derives every crop from measured mm positions, so gaps between scattered screens are "
                  "handled for you. FREEFORM keeps hand authored crops.",
                  l.modeRect);
    tooltipAtRect("Switch the preview between the canvas and the room", l.previewRect);
    tooltipAtRect("Replace the content with an alignment pattern: labelled rings at 2/4/6/8% and the screen number",
                  l.patternRect);
    tooltipAtRect("Drag a tile to move it, drag a corner to resize. Edges snap to the canvas and to other tiles; "
                  "corner resizing keeps aspect.",
                  canvasArea);
    ofPopStyle();
}

void ofApp::drawRoomView(const LiveOutputsLayout& l) {
    const ofRectangle& area = l.canvasRect;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(8, 10, 12);
    ofDrawRectRounded(area, 4.0f);
    ofNoFill();
    ofSetColor(55, 55, 65, 200);
    ofDrawRectRounded(area, 4.0f);
    ofFill();
    const WallBounds bounds = spatialBoundsOf(liveOutputs);
    // Without valid bounds there is no scale by which to place the screens, so a hint takes their
    // place and the method ends before roomTileRect is used.
    if (!bounds.valid()) {
        ofSetColor(kMuted);
        uiFont.drawString("Measure each screen (Pos/Size mm) to see the room", area.x + 10.0f, area.y + 22.0f);
        ofPopStyle();
        return;
    }
    for (int32_t i = 0; i < int32_t(liveOutputs.size()); ++i) {
        const LiveOutput& o = liveOutputs[size_t(i)];
        const ofRectangle t = roomTileRect(l, i);
        // An output whose tile is under one pixel in either direction is skipped altogether, frame
        // and number included.
        if (t.width < 1.0f || t.height < 1.0f) continue;
        const bool selected = i == selectedOutput;
        if (o.test_pattern) {
            drawOutputTestPattern(t, i);
        } else {
            ofFill();
            ofSetColor(0);
            ofDrawRectangle(t);
            // An output that isn't tiled shows its whole source, which in fractions is 0, 0, 1, 1.
            // The crop fields it may still hold are not used.
            const ofRectangle crop = o.crop_enabled ? ofRectangle(float(o.crop_x), float(o.crop_y), float(o.crop_w),
                                                                  float(o.crop_h))
                                                    : ofRectangle(0.0f, 0.0f, 1.0f, 1.0f);
            // The bezel belongs to the tile, so it is 0 when tiling is off.
            const float bezel = o.crop_enabled ? float(clampBezel(o.bezel_px)) : 0.0f;
            ofPushMatrix();
            // drawOutputSource receives a size but no position, so the origin is moved to the
            // tile. The matrix is restored before the frame is drawn, because the frame uses
            // window coordinates again.
            ofTranslate(t.x, t.y);
            ofSetColor(255);
            canvas.drawOutputSource(o.source_mode == kOutputSourceMain, o.source_uid, t.width, t.height, crop, bezel);
            ofPopMatrix();
        }
        ofNoFill();
        ofSetLineWidth(selected ? 2.0f : 1.0f);
        ofSetColor(selected ? kAccent : kMuted);
        ofDrawRectangle(t);
        ofSetLineWidth(1.0f);
        if (t.width > 24.0f && t.height > 14.0f) {
            ofFill();
            ofSetColor(selected ? ofColor(255) : ofColor(200));
            uiFont.drawString(std::to_string(i + 1), t.x + 4.0f, t.getBottom() - 4.0f);
        }
    }
    ofFill();
    ofSetColor(kMuted);
    // The caption comes after the tiles, so that a tile reaching to the bottom doesn't cover it.
    uiFont.drawString(roomCaption(bounds, area), area.x + 6.0f, area.getBottom() - 6.0f);
    ofPopStyle();
}

// ---- Presses ----

void ofApp::startOutputFieldEdit(int32_t field) {
    // A press on the same field within the double click time selects all of its text; a first
    // press only puts the caret at the end. Typing can then replace or extend the value.
    const uint64_t now = ofGetElapsedTimeMillis();
    const bool split = field >= 7;
    const bool again = liveOutputsEditor.lastFieldClickId == field &&
                       now - liveOutputsEditor.lastFieldClickTime <= liveOutputsEditor.kFieldDoubleClickMs;
    // At most one of the two groups is being edited. Starting in one clears the edit number and
    // the selection of the other, since the drawing tests each group by itself.
    if (split) {
        liveOutputsEditor.splitEditField = field - 7;
        liveOutputsEditor.splitFieldCursor = int32_t(liveOutputsEditor.splitFieldText[size_t(field - 7)].size());
        liveOutputsEditor.splitFieldSelectAll = again;
        liveOutputsEditor.outputEditField = -1;
        liveOutputsEditor.outputFieldSelectAll = false;
    } else {
        liveOutputsEditor.outputEditField = field;
        liveOutputsEditor.outputFieldCursor = int32_t(liveOutputsEditor.outputFieldText[size_t(field)].size());
        liveOutputsEditor.outputFieldSelectAll = again;
        settingsScreen->settingsFieldFocus = -1;
        liveOutputsEditor.splitEditField = -1;
        liveOutputsEditor.splitFieldSelectAll = false;
    }
    // The press is recorded after the comparison above; recorded earlier, it would be compared
    // with itself and every press would select all.
    liveOutputsEditor.lastFieldClickId = field;
    liveOutputsEditor.lastFieldClickTime = now;
}

bool ofApp::wallMousePressed(const LiveOutputsLayout& l, float x, float y) {
    // True means that the press was used up, which includes a press on a disabled control. False
    // lets the caller go on to whatever else lies there.
    if (!validSelectedOutput()) return false;
    LiveOutput& output = liveOutputs[size_t(selectedOutput)];
    const glm::vec2 source = outputSourceSize(output);
    const glm::vec2 window = outputWindowSize(output);
    const bool tiled = output.crop_enabled;

    if (l.tiledRect.inside(x, y)) {
        // Switching tiling off leaves the crop values alone, so switching it on again in FREEFORM
        // finds the tile as it was. In SPATIAL the change can affect the derived crops, so they
        // are computed again before the fields are refilled and saved.
        output.crop_enabled = !output.crop_enabled;
        liveOutputsEditor.outputEditField = -1;
        applySpatialLayout();
        refreshOutputFields();
        saveSettings();
        return true;
    }
    if (l.modeRect.inside(x, y)) {
        wallSpatialMode = !wallSpatialMode;
        if (wallSpatialMode) {
            for (LiveOutput& o : liveOutputs) {
                // Only tiled outputs lacking a measured width or height get one. Sizes already
                // measured survive any number of mode changes.
                if (!o.crop_enabled || (o.phys_w > 0.0 && o.phys_h > 0.0)) continue;
                glm::ivec2 size = o.source_mode == kOutputSourceFixedBox ? canvas.getBoxFboSizeByUid(o.source_uid)
                                                                         : canvas.getTransitionFboSize();
                // A source without a size yet is replaced by the render size, and by 1 at least,
                // so that the seeding doesn't work with zero.
                if (size.x < 1 || size.y < 1) size = {std::max(renderWidth, 1), std::max(renderHeight, 1)};
                seedMeasuredFromCrop(o, double(size.x), double(size.y));
            }
            // The seeding has to be finished first, because the crops are derived from the
            // measured sizes.
            applySpatialLayout();
        }
        liveOutputsEditor.outputEditField = -1;
        refreshOutputFields();
        saveSettings();
        return true;
    }
    if (l.previewRect.inside(x, y)) {
        // This changes only the view, so nothing is saved.
        liveOutputsEditor.wallRoomView = !liveOutputsEditor.wallRoomView;
        return true;
    }
    if (l.patternRect.inside(x, y)) {
        output.test_pattern = !output.test_pattern;
        saveSettings();
        return true;
    }
    if (l.fieldRects[10].inside(x, y)) {
        if (tiled) {
            // The size is clamped first and then its sign is turned: 12 within the range becomes
            // -12, and the next press makes it 12 again. Zero stays zero.
            output.bezel_px = -clampBezel(output.bezel_px);
            refreshOutputFields();
            saveSettings();
        }
        return true;
    }
    // The split fields can be edited even if the selected output isn't tiled, since they describe
    // the whole wall.
    for (int32_t field : {7, 8}) {
        if (!l.fieldRects[size_t(field)].inside(x, y)) continue;
        startOutputFieldEdit(field);
        return true;
    }
    if (l.fieldRects[9].inside(x, y)) {
        // A number still being typed is committed first, so that the split reads the field texts
        // after that commit.
        if (liveOutputsEditor.splitEditField != -1) commitSplitField();
        splitWall(liveOutputs, ofToInt(liveOutputsEditor.splitFieldText[0]),
                  ofToInt(liveOutputsEditor.splitFieldText[1]));
        refreshOutputFields();
        saveSettings();
        return true;
    }
    for (int32_t button : {11, 12}) {
        if (!l.fieldRects[size_t(button)].inside(x, y)) continue;
        // The press is swallowed but has no effect when the button is drawn as disabled.
        if (tiled && !wallSpatialMode) {
            if (button == 11) {
                matchTileAspect(output, source.x, source.y, window.x, window.y);
            } else {
                matchTileResolution(output, source.x, source.y, window.x, window.y);
            }
            refreshOutputFields();
            saveSettings();
        }
        return true;
    }
    if (l.canvasRect.inside(x, y)) {
        // The canvas is handled in its own method and uses up the press even where no tile was
        // hit.
        wallCanvasPressed(l, x, y);
        return true;
    }
    // Fields 0 and 1 are the resolution of the OUTPUTS tab and are not part of this one, so the
    // loop starts at 2.
    for (int32_t field = 2; field <= 6; ++field) {
        if (!l.fieldRects[size_t(field)].inside(x, y)) continue;
        if (tiled) startOutputFieldEdit(field);
        return true;
    }
    return false;
}

void ofApp::wallCanvasPressed(const LiveOutputsLayout& l, float x, float y) {
    const int32_t count = int32_t(liveOutputs.size());
    // In SPATIAL and in the room view a press only selects. No drag is started, since moving a
    // crop makes no sense where the crops follow from measurements or the picture shows the room.
    if (wallSpatialMode || liveOutputsEditor.wallRoomView) {
        // The search runs backwards because tiles are drawn in ascending order: where tiles
        // overlap, the one drawn last lies on top and is found first.
        for (int32_t i = count - 1; i >= 0; --i) {
            if (!liveOutputs[size_t(i)].crop_enabled) continue;
            const ofRectangle t = liveOutputsEditor.wallRoomView ? roomTileRect(l, i) : wallTileRect(l, i);
            if (!t.inside(x, y)) continue;
            if (i != selectedOutput) selectLiveOutput(i);
            return;
        }
        return;
    }
    const LiveOutput& selected = liveOutputs[size_t(selectedOutput)];
    // Corners are tested before the tile's area. The grab distance reaches into the tile, so in
    // the opposite order a press just inside a corner would move the tile and not resize it.
    if (selected.crop_enabled) {
        const ofRectangle t = wallTileRect(l, selectedOutput);
        // The order is top left, top right, bottom left, bottom right. The index is stored with
        // the drag and tells wallCornerCrop which corner moves, so it can't be changed here alone.
        const glm::vec2 corners[4] = {{t.x, t.y}, {t.getRight(), t.y}, {t.x, t.getBottom()},
                                      {t.getRight(), t.getBottom()}};
        for (int32_t c = 0; c < 4; ++c) {
            if (glm::distance(corners[c], glm::vec2(x, y)) > kWallCornerGrabPixels) continue;
            startWallDrag(2, selectedOutput, c, x, y);
            return;
        }
    }
    int32_t hit = -1;
    // The selected tile wins where tiles overlap, even if another is drawn over it, so it can
    // still be dragged. Only when it isn't hit are the others searched, from the topmost down.
    if (selected.crop_enabled && wallTileRect(l, selectedOutput).inside(x, y)) {
        hit = selectedOutput;
    } else {
        for (int32_t i = count - 1; i >= 0 && hit < 0; --i) {
            if (liveOutputs[size_t(i)].crop_enabled && wallTileRect(l, i).inside(x, y)) hit = i;
        }
    }
    if (hit < 0) return;
    // The selection is changed before the drag starts, so that the fields follow the tile being
    // dragged and not the former one.
    if (hit != selectedOutput) selectLiveOutput(hit);
    startWallDrag(1, hit, -1, x, y);
}

void ofApp::startWallDrag(int32_t mode, int32_t index, int32_t corner, float x, float y) {
    const LiveOutput& o = liveOutputs[size_t(index)];
    // Mode 1 moves the tile, 2 resizes it by a corner, and 0 means that there is no drag. For a
    // move the corner is -1.
    liveOutputsEditor.wallDragMode = mode;
    liveOutputsEditor.wallDragOutput = index;
    liveOutputsEditor.wallDragCorner = corner;
    liveOutputsEditor.wallDragStartX = x;
    liveOutputsEditor.wallDragStartY = y;
    // The crop at the start is kept beside the start point. Each later movement is computed from
    // these two and not from the previous step, so snapping and rounding don't add up during the
    // drag.
    liveOutputsEditor.wallDragStartCrop = cropOf(o);
}

// ---- Drags ----

bool ofApp::wallMouseDragged(float x, float y, int button) {
    // False passes the movement on to the sliders of the settings screen.
    if (button != OF_MOUSE_BUTTON_LEFT || liveOutputsEditor.wallDragMode == 0) return false;
    // The list may have become shorter since the drag began, so the stored index is checked again
    // before use.
    if (liveOutputsEditor.wallDragOutput < 0 || size_t(liveOutputsEditor.wallDragOutput) >= liveOutputs.size()) {
        endWallDrag();
        return false;
    }
    const LiveOutputsLayout l = layoutLiveOutputsSection();
    const double cw = l.canvasRect.width;
    const double ch = l.canvasRect.height;
    // Written with a negated comparison, the test also catches values that are not numbers. It
    // prevents the divisions below by zero, and returns true because the drag is still going on.
    if (!(cw > 0.0) || !(ch > 0.0)) return true;
    LiveOutput& o = liveOutputs[size_t(liveOutputsEditor.wallDragOutput)];
    const glm::vec2 source = outputSourceSize(o);
    const WallSnapLists lists = wallSnapLists(liveOutputs, liveOutputsEditor.wallDragOutput);
    // The snap distance is given in pixels and turned into fractions for each axis, so it feels
    // the same in both directions on a canvas that isn't square.
    const double tx = kWallSnapPixels / cw;
    const double ty = kWallSnapPixels / ch;
    // The path since the press becomes a fraction of the canvas: from x 300 to 340 on a width of
    // 400 is 0.1.
    const double dx = (double(x) - liveOutputsEditor.wallDragStartX) / cw;
    const double dy = (double(y) - liveOutputsEditor.wallDragStartY) / ch;
    const WallCrop next =
        liveOutputsEditor.wallDragMode == 1
            ? wallMoveCrop(liveOutputsEditor.wallDragStartCrop, dx, dy, lists, tx, ty, source.x, source.y)
            : wallCornerCrop(liveOutputsEditor.wallDragStartCrop, liveOutputsEditor.wallDragCorner, dx, dy, lists, tx,
                             ty, source.x, source.y);
    // The new crop goes straight into the output at each movement; the settings file waits for the
    // release.
    setCrop(o, next);
    // The fields follow the tile only while none is being edited, as a refill would overwrite the
    // typed text.
    if (liveOutputsEditor.wallDragOutput == selectedOutput && liveOutputsEditor.outputEditField == -1 &&
        liveOutputsEditor.splitEditField == -1)
        refreshOutputFields();
    return true;
}

bool ofApp::wallMouseReleased(int button) {
    // Releasing another button leaves the drag running, and without a drag the release goes on to
    // the sliders.
    if (button != OF_MOUSE_BUTTON_LEFT || liveOutputsEditor.wallDragMode == 0) return false;
    endWallDrag();
    // After the drag the fields are refilled in any case, including when an edit held them back
    // during the movement. One save then covers the whole drag.
    refreshOutputFields();
    saveSettings();
    return true;
}
