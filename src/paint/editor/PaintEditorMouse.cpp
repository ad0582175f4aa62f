// The paint editor's answer to presses, drags, releases and the wheel: the
// popups first, then the panel's controls, the timeline and the canvas. The
// canvas tools themselves are in PaintEditorTools.cpp.
#include <algorithm>
#include <cmath>

#include "composition/CompositionXml.h"
#include "graph/GraphClock.h"
#include "graph/RKboxgroup.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintColour.h"
#include "paint/editor/PaintEditor.h"
#include "platform/keys.h"
#include "platform/window.h"

namespace {

// Maps a tool button's position to its tool number. The two do not run in step: the sixth button
// gives tool 7, the seventh gives 5, and no button gives 6.
constexpr int32_t kToolOfButton[9] = {0, 1, 2, 3, 4, 7, 5, 8, 9};

// Turns a pointer x into a fraction from 0 to 1 along the slider. With a slider at x 100 and width
// 200, a pointer at 150 gives 0.25 and one at 350 is held at 1. The width is floored at 1 so that
// an empty rectangle cannot cause a division by zero.
float sliderValue(const ofRectangle& slider, float x) {
    return std::clamp((x - slider.x) / std::max(slider.width, 1.0f), 0.0f, 1.0f);
}

bool modifierHeld(int modifier) { return ofGetKeyPressed(modifier); }

}  // namespace

namespace {

// Sets the brush property a slider stands for.
void setBrushProperty(PaintEditor& e, int32_t property, float t) {
    // Size goes through its own conversion, while the other three store the slider fraction as it
    // is. A number that matches no case changes nothing.
    switch (PaintBrushProperty(property)) {
        case PaintBrushProperty::Size: e.brushSize = brushSizeFromSlider(t); break;
        case PaintBrushProperty::Opacity: e.brushOpacity = t; break;
        case PaintBrushProperty::Hardness: e.brushHardness = t; break;
        case PaintBrushProperty::Stabiliser: e.stabiliser = t; break;
    }
}

}  // namespace

// ---- Press ----

bool RKboxgroup::paintEditorMousePressed(int button) {
    RKbox_paint* box = editedPaintBox();
    if (!box) return false;
    const glm::vec2 p = paintPointer();
    // A press outside the editor is turned down here. Inside the bounds it counts as handled even
    // when nothing reacts to it.
    if (!paintPointInside(paintEditorBounds(), p)) return false;
    // Called on both sides of the press, because the press itself can change the current frame and
    // layer.
    followPaintCel();
    pressPaintEditor(*box, button, p);
    followPaintCel();
    tellPaintRefusal();
    return true;
}

// Tries the targets in a fixed order, and the first that takes the press returns. Where two
// rectangles overlap, the earlier test therefore wins, so moving a block changes which control
// gets the click.
void RKboxgroup::pressPaintEditor(RKbox_paint& boxRef, int button, glm::vec2 p) {
    RKbox_paint* box = &boxRef;
    PaintEditor& e = paintEditor;

    // 1. The help popup takes every press while it is open.
    if (e.helpOpen) {
        // Setting pressActive makes the editor also take the drag and release that follow. Both
        // handlers return false without it.
        e.pressActive = true;
        if (paintPointInside(paintHelpCloseRect(), p) || !paintPointInside(paintHelpRect(), p)) closePaintHelp();
        return;
    }
    // 2. Brush property popup.
    if (e.propertyPopupOpen) {
        if (button == 0 && paintPointInside(paintPropertyPopupRect(), p)) {
            e.pressActive = true;
            for (int32_t i = 0; i < 4; ++i) {
                if (!paintPointInside(paintPropertyRowRect(i), p)) continue;
                e.brushProperty = i;
                // Remembers which popup slider is held, so that drags measure against that row's
                // rectangle. A value of -1 stands for the slider on the panel itself.
                e.propertySliderRow = i;
                e.dragKind = int32_t(PaintDragKind::BrushSlider);
                // The value is applied on the press already, so a click without a drag also sets
                // the property.
                setBrushProperty(e, i, sliderValue(paintPropertyRowSliderRect(i), p.x));
                break;
            }
            // A left press between the rows ends here too and leaves the popup open.
            return;
        }
        // Other presses close the popup and carry on below, so one click can both close it and act
        // on what lies beneath.
        e.propertyPopupOpen = false;
        e.propertySliderRow = -1;
        // The selector toggles the popup further down. Without this return, the press that has
        // just closed it would open it again.
        if (button == 0 && paintPointInside(paintPropertySelectorRect(), p)) {
            e.pressActive = true;
            return;
        }
    }
    // 3. Colour popup.
    if (e.colourPopupOpen) {
        if (paintPointInside(paintColourPopupRect(), p)) {
            e.pressActive = true;
            if (button == 0 && paintPointInside(paintHexFieldRect(), p)) {
                // Only the press that starts the entry loads the current colour. Later presses in
                // the field keep what has been typed so far.
                if (!e.hexEntryActive) {
                    e.hexEntryActive = true;
                    e.hexText = formatHexColour(e.brushColour);
                    e.hexCaret = int32_t(e.hexText.size());
                    e.hexAllSelected = true;
                }
                return;
            }
            // The typed colour is applied before the click is handled, so a colour picked by this
            // same click comes last and is not overwritten.
            if (e.hexEntryActive) commitHexEntry();
            if (button == 2) {
                for (size_t i = 0; i < paintPalette.colours.size(); ++i) {
                    if (paintPointInside(paintPaletteSwatchRect(int32_t(i)), p)) {
                        removePaletteColor(int(i));
                        // The loop must stop here, since the palette it is walking through has
                        // just been changed.
                        break;
                    }
                }
            } else {
                paintPaletteClicked(p);
            }
            return;
        }
        e.colourPopupOpen = false;
    }
    // 4. Export popup.
    if (e.exportPopupOpen) {
        if (paintPointInside(paintExportPopupRect(), p)) {
            e.pressActive = true;
            if (button == 0) paintExportPopupClicked(p);
            return;
        }
        e.exportPopupOpen = false;
        // The export button further down can only open the popup, so a press on it while the popup
        // is open has to end here to count as closing.
        if (button == 0 && paintPointInside(paintHeaderButtonRect(0), p)) {
            e.pressActive = true;
            return;
        }
    }
    // 5.
    e.pressActive = true;
    // Clears the drag kind left by an earlier press. The release of a button other than the left
    // one does not reset it, and a new press that starts no drag must not carry on the old one.
    e.dragKind = 0;
    // 6. A click away from the renamed layer's row applies the name.
    if (e.renameLayer >= 0) {
        const int32_t row = timelineRowAt(p);
        // A press on the renamed layer's own row keeps the entry open. A press on another row, or
        // on no row (-1), applies the name before that press does its own work.
        if (row < 0 || layerForTimelineRow(row) != e.renameLayer) commitLayerRename();
    }
    const ofRectangle area = paintCanvasAreaRect();
    const bool inArea = paintPointInside(area, p);
    const bool ctrl = modifierHeld(OF_KEY_CONTROL) || modifierHeld(OF_KEY_SUPER);
    // 7. Pan.
    if (inArea && (button == 1 || (button == 0 && ctrl))) {
        // Stores the pointer and the pan at the press, so drags can compute from this fixed start.
        // The button is kept as well, because either the middle or the left button can pan and
        // only the one that began it may end it.
        e.panning = true;
        e.panButton = button;
        e.panStartMouseX = p.x;
        e.panStartMouseY = p.y;
        e.panStartX = e.panX;
        e.panStartY = e.panY;
        return;
    }
    if (button == 1) return;
    // 8. Eyedropper.
    if (button == 2 && modifierHeld(OF_KEY_ALT) && inArea) {
        ofFloatColor colour;
        // The pointer is in window coordinates and has to be converted before sampling. If
        // sampleColor returns false, the brush colour is left alone.
        const glm::vec2 c = paintCanvasView().screenToCanvas(p);
        if (box->sampleColor(c.x, c.y, colour)) pickPaletteColour(colour);
        return;
    }
    // From here on only the left button counts. A right press that reaches this point does nothing
    // further.
    if (button != 0) return;

    // 9. Left presses on the controls.
    if (paintPointInside(paintHeaderButtonRect(0), p)) {
        e.exportPopupOpen = true;
        e.propertyPopupOpen = false;
        return;
    }
    if (paintPointInside(paintHeaderButtonRect(1), p)) {
        e.helpOpen = true;
        e.helpScroll = 0.0f;
        return;
    }
    if (paintPointInside(paintHeaderButtonRect(2), p)) {
        closePaintEditor();
        return;
    }
    if (paintResizeGripHovered()) {
        e.resizingPanel = true;
        e.dragStartX = p.x;
        e.dragStartY = p.y;
        e.dragStartWidth = e.panelWidth;
        e.dragStartHeight = e.panelHeight;
        return;
    }
    // Tested after the header buttons and the resize grip, so a press on one of those does not
    // move the panel.
    if (paintTitleBarContains(p)) {
        e.movingPanel = true;
        e.dragStartX = p.x;
        e.dragStartY = p.y;
        // These two start values are shared between drags: here they hold the panel position,
        // while the frame rate drag keeps its starting rate in the first.
        e.dragStartValueX = e.panelX;
        e.dragStartValueY = e.panelY;
        return;
    }
    for (int32_t i = 0; i < 9; ++i) {
        if (paintPointInside(paintToolButtonRect(i), p)) {
            setPaintTool(kToolOfButton[i]);
            return;
        }
    }
    // The fill tool has no use for the brush property selector. While it is active, the panel
    // slider sets the fill tolerance instead.
    const bool fillTool = e.tool == int32_t(PaintTool::ClickFill);
    if (!fillTool && paintPointInside(paintPropertySelectorRect(), p)) {
        e.propertyPopupOpen = !e.propertyPopupOpen;
        if (e.propertyPopupOpen) e.colourPopupOpen = false;
        return;
    }
    if (paintPointInside(paintBrushSliderRect(), p)) {
        e.dragKind = int32_t(PaintDragKind::BrushSlider);
        e.propertySliderRow = -1;
        const float t = sliderValue(paintBrushSliderRect(), p.x);
        if (fillTool) {
            e.brushProperty = 0;
            e.fillTolerance = t;
        } else {
            setBrushProperty(e, e.brushProperty, t);
        }
        return;
    }
    if (paintPointInside(paintColourSwatchRect(), p)) {
        e.colourPopupOpen = !e.colourPopupOpen;
        e.propertyPopupOpen = false;
        if (e.colourPopupOpen) syncPickerFromBrush();
        return;
    }
    const int32_t saved = visibleSavedSwatchCount();
    for (int32_t j = 0; j < saved; ++j) {
        if (paintPointInside(paintSavedSwatchRect(j), p)) {
            pickPaletteColour(paintPalette.colours[size_t(j)]);
            return;
        }
    }
    for (int32_t k = 0; k < 2; ++k) {
        if (!paintPointInside(paintHistoryButtonRect(k), p)) continue;
        // Undo and redo can alter the strokes and the number of layers or frames. When a step was
        // really taken, the selection is dropped and the timeline scroll is brought back into
        // range.
        if (k == 0 ? box->undo() : box->redo()) {
            clearPaintSelection();
            clampPaintTimelineScroll();
            paintEditorChanged();
        }
        return;
    }
    for (int32_t k = 0; k < 9; ++k) {
        if (!paintPointInside(paintTransportButtonRect(k), p)) continue;
        MediaTransport& transport = box->mediaState();
        PaintDocument& doc = box->document;
        switch (k) {
            case 0: box->setCurrentFrame(box->displayedFrameIndex() - 1); break;
            case 1: transport.playing = !transport.playing; break;
            case 2: box->setCurrentFrame(box->displayedFrameIndex() + 1); break;
            // Both flags get the opposite of the current direction, which marks it as the user's
            // own choice.
            case 3: transport.reverse = transport.userreverse = !transport.reverse; break;
            case 4:
                e.dragKind = int32_t(PaintDragKind::Fps);
                e.dragStartX = p.x;
                e.dragStartY = p.y;
                e.dragStartValueX = doc.fps;
                e.dragStartValueY = 0.0f;
                break;
            case 5:
                // Steps through 0, 1, 2 and back to 0. The clamp comes first so that a stray value
                // such as 7 counts as 2 and leads to 0. The direction then returns to userreverse,
                // so a direction that differs from it does not carry over into the new loop mode.
                transport.loopmode = (std::clamp(transport.loopmode, 0, 2) + 1) % 3;
                transport.reverse = transport.userreverse;
                break;
            case 6:
                // Shift steps only the count before, Alt only the count after, each wrapping from
                // 3 to 0. A plain press levels both from the larger one: 1 and 2 become 3 and 3,
                // while 1 and 3 become 0 and 0.
                if (modifierHeld(OF_KEY_SHIFT)) {
                    doc.onionBefore = (doc.onionBefore + 1) % 4;
                } else if (modifierHeld(OF_KEY_ALT)) {
                    doc.onionAfter = (doc.onionAfter + 1) % 4;
                } else {
                    doc.onionBefore = doc.onionAfter = (std::max(doc.onionBefore, doc.onionAfter) + 1) % 4;
                }
                break;
            case 7: doc.symmetry = (std::clamp(doc.symmetry, 0, 3) + 1) % 4; break;
            default: e.referenceShown = !e.referenceShown; break;
        }
        paintEditorChanged();
        return;
    }
    if (paintPointInside(paintAddLayerRect(), p)) {
        box->addLayer();
        clampPaintTimelineScroll();
        paintEditorChanged();
        return;
    }
    const int32_t row = timelineRowAt(p);
    if (row >= 0) {
        const int32_t layer = layerForTimelineRow(row);
        if (layer >= 0) pressLayerRow(*box, row, layer, p);
        // A press on a timeline row ends here even if no layer belongs to it.
        return;
    }
    // Empty space in the layer column swallows the press, so it cannot reach the frame tests
    // below.
    if (paintPointInside(paintLayerColumnRect(), p)) return;
    // The button must be hit within the frames area as well, so a part of it lying outside that
    // area does not respond.
    if (paintPointInside(paintAddFrameRect(), p) && paintPointInside(paintFramesAreaRect(), p)) {
        box->addCel(modifierHeld(OF_KEY_SHIFT));
        clampPaintTimelineScroll();
        paintEditorChanged();
        return;
    }
    int32_t celFrame = -1, celRow = -1;
    // Cels are tested before frame columns, so pressing a cel selects it instead of starting to
    // move the whole frame.
    if (paintCelAt(p, celFrame, celRow)) {
        pressCel(*box, celFrame, celRow);
        return;
    }
    const int32_t column = paintFrameColumnAt(p);
    if (column >= 0) {
        box->setCurrentFrame(column);
        e.dragKind = int32_t(PaintDragKind::FrameMove);
        // Both ends start out equal. The release moves a frame only if they differ, so a plain
        // click just goes to the frame.
        e.frameDragFrom = e.frameDragTo = column;
        paintEditorChanged();
        return;
    }
    // The canvas comes last and gives way to the timeline where the two overlap.
    if (!paintPointInside(paintTimelineRect(), p) && inArea) paintCanvasPressed(*box, paintCanvasView().screenToCanvas(p));
    return;
}

void RKboxgroup::pressLayerRow(RKbox_paint& box, int32_t row, int32_t layer, glm::vec2 p) {
    PaintEditor& e = paintEditor;
    PaintDocument& doc = box.document;
    // The property buttons change this copy and hand it to setLayerProperties, so the document is
    // not written to directly here.
    PaintLayer changed = doc.layers[size_t(layer)];
    if (paintPointInside(paintLayerEyeRect(row), p)) {
        changed.visible = !changed.visible;
        box.setLayerProperties(layer, changed);
    } else if (paintPointInside(paintLayerLabelRect(row), p)) {
        // Runs from -1 up to 7 and then back to -1: 6 becomes 7, and 7 becomes -1. A value below
        // -2 is raised to -2 first, so it also lands on -1.
        changed.labelColor = changed.labelColor < 7 ? std::max(changed.labelColor, -2) + 1 : -1;
        box.setLayerProperties(layer, changed);
    } else if (paintPointInside(paintLayerBlendRect(row), p)) {
        changed.blendMode = (std::clamp(changed.blendMode, 0, 3) + 1) % 4;
        box.setLayerProperties(layer, changed);
    } else if (paintPointInside(paintLayerLockRect(row), p)) {
        changed.locked = !changed.locked;
        box.setLayerProperties(layer, changed);
        // Reads the lock back from the document rather than from the copy, so the selection goes
        // only if the layer is now really locked and is the current one.
        if (doc.layers[size_t(layer)].locked && layer == box.currentLayerIndex()) clearPaintSelection();
    } else if (paintPointInside(paintLayerBackgroundRect(row), p)) {
        box.toggleLayerBackground(layer);
    } else if (doc.layers.size() >= 2 && paintPointInside(paintLayerDeleteRect(row), p)) {
        box.deleteLayer(layer);
        clampPaintTimelineScroll();
    } else if (paintPointInside(paintLayerOpacityRect(row), p)) {
        e.dragKind = int32_t(PaintDragKind::LayerOpacity);
        e.layerDragFrom = layer;
        // The old opacity must be saved before the live change on the next line, because the
        // release passes it to commitLayerOpacity.
        e.layerOpacityAtPress = doc.layers[size_t(layer)].opacity;
        box.setLayerOpacityLive(layer, sliderValue(paintLayerOpacityRect(row), p.x));
    } else {
        const uint64_t now = graphElapsedMillis();
        // Two presses on the same row less than 200 ms apart count as a double click: 1000 and
        // 1150 do, 1000 and 1200 do not. It renames only when the second press is on the name.
        const bool doubleClick = row == e.lastRowClicked && now - e.lastRowClickTime < 200;
        e.lastRowClickTime = now;
        e.lastRowClicked = row;
        if (doubleClick && paintPointInside(paintLayerNameRect(row), p)) {
            // Ends a hex colour entry first, so that two text entries are not open at once.
            cancelHexEntry();
            e.renameLayer = layer;
            e.renameText = doc.layers[size_t(layer)].name;
            e.renameCaret = int32_t(e.renameText.size());
            e.renameAllSelected = true;
        } else {
            box.setCurrentLayer(layer);
            e.dragKind = int32_t(PaintDragKind::LayerMove);
            e.layerDragFrom = e.layerDragTo = layer;
        }
    }
    paintEditorChanged();
}

// Updates the set of selected cels, then makes the pressed cel current. The anchor is the corner
// from which a later Shift press spans its block, and it is also the cel that moveCelRangeTo
// compares the drop against.
void RKboxgroup::pressCel(RKbox_paint& box, int32_t frame, int32_t row) {
    PaintEditor& e = paintEditor;
    PaintCelRange& range = e.celRange;
    // Rows run against the layer order, with row 0 showing the last layer. Of four layers, row 1
    // is layer 2.
    const int32_t layer = int32_t(box.document.layers.size()) - 1 - row;
    const std::pair<int32_t, int32_t> cel(frame, layer);
    auto held = std::find(range.cels.begin(), range.cels.end(), cel);
    bool grab = false;
    if (modifierHeld(OF_KEY_SHIFT) && range.anchorFrame >= 0 && range.anchorLayer >= 0) {
        // Rebuilds the block between the anchor and this cel. An anchor at frame 2, layer 0 and a
        // press at frame 4, layer 1 give six cels. The anchor stays put, so another Shift press
        // resizes from the same corner. The clear makes the iterator in held invalid, so it must
        // not be used in this branch.
        range.cels.clear();
        for (int32_t f = std::min(range.anchorFrame, frame); f <= std::max(range.anchorFrame, frame); ++f) {
            for (int32_t l = std::min(range.anchorLayer, layer); l <= std::max(range.anchorLayer, layer); ++l) {
                range.cels.emplace_back(f, l);
            }
        }
    } else if (modifierHeld(OF_KEY_CONTROL) || modifierHeld(OF_KEY_SUPER)) {
        if (held != range.cels.end()) {
            range.cels.erase(held);
        } else {
            range.cels.push_back(cel);
        }
        // The anchor moves here even when the cel has just been taken out of the range.
        range.anchorFrame = frame;
        range.anchorLayer = layer;
    } else if (held == range.cels.end()) {
        range.cels = {cel};
        range.anchorFrame = frame;
        range.anchorLayer = layer;
    } else {
        // A plain press on a cel already in the range keeps the range and takes hold of it for a
        // drag.
        grab = true;
    }
    box.setCurrentFrame(frame);
    box.setCurrentLayer(layer);
    clearPaintSelection();
    e.celRangeDragFrame = frame;
    e.celRangeDragLayer = layer;
    e.celRangeDragging = grab;
    paintEditorChanged();
}

// ---- Drag ----

bool RKboxgroup::paintEditorMouseDragged(int button) {
    PaintEditor& e = paintEditor;
    // Drags are taken only if the press was too, so one that began elsewhere is left to others.
    if (!e.pressActive) return false;
    RKbox_paint* box = editedPaintBox();
    if (!box) return false;
    const glm::vec2 p = paintPointer();
    if (e.panning) {
        if (button != e.panButton) return false;
        const PaintCanvasView view = paintCanvasView();
        // The pan is kept as a fraction of the canvas, so the pointer's travel is divided by the
        // zoomed width. At zoom 2 and width 400, moving 80 pixels right lowers panX by 0.1.
        e.panX = e.panStartX - (p.x - e.panStartMouseX) / std::max(e.zoom * view.rect.width, 1.0f);
        e.panY = e.panStartY - (p.y - e.panStartMouseY) / std::max(e.zoom * view.rect.height, 1.0f);
        clampPaintView();
        return true;
    }
    if (button != 0) return true;
    if (paintSelectionDragged()) return true;
    if (e.movingPanel) {
        // Measured from the press, not from the previous event. A panel stopped at its limit
        // therefore lines up with the pointer again once the pointer comes back.
        e.panelX = e.dragStartValueX + p.x - e.dragStartX;
        e.panelY = e.dragStartValueY + p.y - e.dragStartY;
        clampPaintPanel();
        return true;
    }
    if (e.resizingPanel) {
        e.panelWidth = e.dragStartWidth + p.x - e.dragStartX;
        e.panelHeight = e.dragStartHeight + p.y - e.dragStartY;
        clampPaintPanel();
        return true;
    }
    if (e.celRangeDragging) {
        int32_t frame = -1, row = -1;
        // Off the cels the last valid target stays, and a release there uses it.
        if (paintCelAt(p, frame, row) && layerForTimelineRow(row) >= 0) {
            e.celRangeDragFrame = frame;
            e.celRangeDragLayer = layerForTimelineRow(row);
        }
        return true;
    }
    switch (PaintDragKind(e.dragKind)) {
        case PaintDragKind::Stroke: extendPaintStroke(*box, paintCanvasView().screenToCanvas(p)); break;
        case PaintDragKind::BrushSlider: {
            const ofRectangle slider =
                e.propertySliderRow >= 0 ? paintPropertyRowSliderRect(e.propertySliderRow) : paintBrushSliderRect();
            const float t = sliderValue(slider, p.x);
            // The tolerance belongs to the panel slider only. A popup row still sets its brush
            // property, even with the fill tool active.
            if (e.tool == int32_t(PaintTool::ClickFill) && e.propertySliderRow < 0) {
                e.fillTolerance = t;
            } else {
                setBrushProperty(e, e.brushProperty, t);
            }
            break;
        }
        case PaintDragKind::Fps: {
            // Each pixel to the right adds 0.15, rounded to whole frames: from 24, a drag of 40
            // pixels gives 30. The result is held between 1 and 60.
            const float fps = std::round((p.x - e.dragStartX) * 0.15f + e.dragStartValueX);
            box->document.fps = std::clamp(fps, 1.0f, 60.0f);
            break;
        }
        case PaintDragKind::FrameMove: {
            const int32_t column = paintFrameColumnAt(p);
            if (column >= 0) e.frameDragTo = column;
            break;
        }
        case PaintDragKind::PickerSquare:
        case PaintDragKind::HueBar:
        case PaintDragKind::AlphaBar: dragColourPicker(p); break;
        case PaintDragKind::LayerMove: {
            const int32_t row = timelineRowAt(p);
            const int32_t layer = layerForTimelineRow(row);
            if (row >= 0 && layer >= 0) e.layerDragTo = layer;
            break;
        }
        case PaintDragKind::LayerOpacity: {
            const int32_t layers = int32_t(box->document.layers.size());
            // Looks up the row that shows the held layer now. Only the pointer's x counts, so the
            // drag continues when the pointer leaves the row.
            for (int32_t r = 0; r < layers; ++r) {
                if (layerForTimelineRow(r) != e.layerDragFrom) continue;
                box->setLayerOpacityLive(e.layerDragFrom, sliderValue(paintLayerOpacityRect(r), p.x));
                break;
            }
            break;
        }
        default: break;
    }
    return true;
}

// ---- Release ----

bool RKboxgroup::paintEditorMouseReleased(int button) {
    PaintEditor& e = paintEditor;
    if (!e.pressActive) return false;
    if (e.panning) {
        // Releasing another button does not end the pan.
        if (button != e.panButton) return false;
        e.panning = false;
        e.panButton = -1;
        e.pressActive = false;
        return true;
    }
    if (button != 0) {
        e.pressActive = false;
        return true;
    }
    // If there is no edited box any more, nothing is applied, but the drag state below is still
    // reset.
    if (RKbox_paint* box = editedPaintBox()) {
        const PaintSelection& s = e.selection;
        if (e.celRangeDragging) {
            e.celRangeDragging = false;
            moveCelRangeTo(*box, e.celRangeDragFrame, e.celRangeDragLayer);
        } else if ((e.tool == 8 || e.tool == 9) &&
                   (s.drag.scaling || s.drag.rotating || s.drag.moving || e.dragKind == int32_t(PaintDragKind::Stroke))) {
            // With tools 8 and 9 a stroke drag belongs to the selection and must not be committed
            // as a brush stroke. Their other drags, such as moving a layer, still go to the switch
            // below.
            paintSelectionReleased(*box);
        } else {
            switch (PaintDragKind(e.dragKind)) {
                case PaintDragKind::Stroke: commitBrushStroke(*box); break;
                case PaintDragKind::BrushSlider:
                // The value already changed during the drag. The change is reported once here
                // instead of at each movement.
                case PaintDragKind::Fps: paintEditorChanged(); break;
                case PaintDragKind::FrameMove:
                    if (e.frameDragFrom >= 0 && e.frameDragTo >= 0 && e.frameDragFrom != e.frameDragTo) {
                        box->moveFrame(e.frameDragFrom, e.frameDragTo);
                        paintEditorChanged();
                    }
                    break;
                case PaintDragKind::LayerMove:
                    if (e.layerDragFrom >= 0 && e.layerDragTo >= 0 && e.layerDragFrom != e.layerDragTo) {
                        box->moveLayer(e.layerDragFrom, e.layerDragTo);
                        paintEditorChanged();
                    }
                    break;
                case PaintDragKind::LayerOpacity:
                    box->commitLayerOpacity(e.layerDragFrom, e.layerOpacityAtPress);
                    paintEditorChanged();
                    break;
                default: break;
            }
        }
    }
    // Runs whichever branch was taken, so no drag target or flag survives into the next press.
    e.dragKind = 0;
    e.propertySliderRow = -1;
    e.frameDragFrom = e.frameDragTo = e.layerDragFrom = e.layerDragTo = -1;
    e.movingPanel = e.resizingPanel = false;
    e.pressActive = false;
    clampPaintPanel();
    followPaintCel();
    tellPaintRefusal();
    return true;
}

// Moves the selected cels by copying, clearing and pasting them. Every target is checked before
// the first edit, so the move happens as a whole or not at all.
void RKboxgroup::moveCelRangeTo(RKbox_paint& box, int32_t f, int32_t l) {
    PaintEditor& e = paintEditor;
    const PaintCelRange& range = e.celRange;
    // A drop without a valid target, or back on the anchor, is no move.
    if (f < 0 || l < 0 || (f == range.anchorFrame && l == range.anchorLayer)) return;
    copyCelRange(box, false);
    const PaintCelClipboard& clip = e.celClipboard;
    if (clip.cels.empty()) return;
    const PaintDocument& doc = box.document;
    for (const auto& offset : clip.offsets) {
        // Offsets are added to the drop cel: dropped at frame 5, layer 1, an offset of 2 and -1
        // lands on frame 7, layer 0.
        const int32_t frame = f + offset.first;
        const int32_t layer = l + offset.second;
        if (!doc.isFrameIndex(frame) || !doc.isLayerIndex(layer) || doc.layers[size_t(layer)].locked) return;
        const PaintStrokeList* target = doc.strokesAt(frame, layer);
        if (!target) return;
        // A target that holds strokes is allowed only if it is part of the range, since it gets
        // cleared first. Moving frames 3 and 4 one to the right may land on 4, but 5 has to be
        // empty.
        const bool inRange = std::find(range.cels.begin(), range.cels.end(), std::pair<int32_t, int32_t>(frame, layer)) != range.cels.end();
        if (!target->empty() && !inRange) return;
    }
    // The whole move is one step of the history.
    box.beginEditGroup();
    // Clearing has to come before pasting, or an overlapping move would wipe cels it had just
    // filled. The loop runs over a copy, so it does not depend on the range staying unchanged.
    for (const auto& cel : std::vector<std::pair<int32_t, int32_t>>(range.cels)) box.clearCel(cel.first, cel.second);
    // pasteCelRange is given no position, so the drop cel is made current before it is called.
    box.setCurrentFrame(f);
    box.setCurrentLayer(l);
    pasteCelRange(box);
    box.commitEditGroup();
    paintEditorChanged();
}

// ---- Wheel ----

bool RKboxgroup::paintEditorMouseScrolled(int x, int y, float scrollY) {
    PaintEditor& e = paintEditor;
    // An infinite or NaN step would otherwise stay in the scroll and zoom values, which build on
    // their previous contents.
    if (!e.open || !editedPaintBox() || !std::isfinite(scrollY)) return false;
    const glm::vec2 p{float(x), float(y)};
    if (e.helpOpen) {
        e.helpScroll -= 40.0f * scrollY;
        return true;
    }
    if (paintPointInside(paintTimelineRect(), p)) {
        if (paintPointInside(paintLayerColumnRect(), p)) {
            e.timelineScrollY -= 30.0f * scrollY;
        } else {
            e.timelineScrollX -= 40.0f * scrollY;
        }
        clampPaintTimelineScroll();
        return true;
    }
    if (paintPointInside(paintCanvasAreaRect(), p) && scrollY != 0.0f) {
        PaintCanvasView view = paintCanvasView();
        // Zooms around the pointer. The canvas point beneath it is taken before and after the
        // change, and the pan makes up the difference: 0.60 before and 0.58 after adds 0.02. The
        // first point must be read before the zoom is altered. At a zoom limit the two agree and
        // this step adds nothing to the pan.
        const glm::vec2 c0 = view.screenToCanvas(p);
        e.zoom = std::clamp(scrollY > 0.0f ? e.zoom * 1.15f : e.zoom / 1.15f, 1.0f, 24.0f);
        view.zoom = e.zoom;
        const glm::vec2 c1 = view.screenToCanvas(p);
        e.panX += c0.x - c1.x;
        e.panY += c0.y - c1.y;
        clampPaintView();
        return true;
    }
    return false;
}

// ---- Layer rename ----

void RKboxgroup::commitLayerRename() {
    PaintEditor& e = paintEditor;
    RKbox_paint* box = editedPaintBox();
    // The layer may be gone by now. The typed name is then dropped, but the entry still ends
    // below.
    if (box && box->document.isLayerIndex(e.renameLayer)) {
        PaintLayer changed = box->document.layers[size_t(e.renameLayer)];
        // An empty entry falls back to a name built from the layer's id, not its position: id 2
        // becomes "Layer 3".
        changed.name = e.renameText.empty() ? "Layer " + std::to_string(changed.id + 1) : boundedStoredName(e.renameText);
        box->setLayerProperties(e.renameLayer, changed);
        paintEditorChanged();
    }
    cancelLayerRename();
}
