// The inspector's layout engine: InspectorPanel::rebuild (behind
// RKboxgroup::setControllers) and its helpers. It throws the canvas's old
// widgets away and lays out, for the selected box, the media transport, the
// INPUTS panel, the Kinect stream buttons, the TEXTURE rows of a mapping
// shader, one widget per parameter, the rows a group exposes, colour swatches,
// the lock, range and expose buttons, the content height, the scroll and the
// scrollbar.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "composition/RKbox_preset.h"
#include "editor/RKComplexSlider.h"
#include "editor/RKExposeButton.h"
#include "editor/RKToogle.h"
#include "graph/PanelGeometry.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "mapping/MappingState.h"
#include "media/RKMediaInspectable.h"
#include "platform/window.h"
#include "shaders/RKbox_shader.h"

namespace {

// Far above the window. A hidden row keeps its widget, parked here with zero size, so that its
// place in the controller list is not lost.
constexpr float kHiddenRowY = -10000.0f;
constexpr float kHeaderHeight = 12.0f;
constexpr float kSwatchHeight = 12.0f;
constexpr float kKinectButtonHeight = 26.0f;
// Height set aside for the Kinect buttons, larger than the 26 of the buttons themselves, which
// leaves 28 free below them.
constexpr float kKinectBand = 54.0f;
constexpr float kCameraStatusHeight = 20.0f;
constexpr float kExposeButtonSize = 24.0f;
constexpr float kRowButtonSize = 22.0f;
constexpr const char* kNameSeparator = "  /  ";

bool isFloatParam(const BoxParameter& p) { return p.kind == int32_t(ParameterKind::Float); }

// A layer parameter shows its name without the "layerN_" prefix.
void dropLayerPrefix(RKComplexSlider& row, const std::string& name) {
    // Seven characters cover "layer", one digit and the underscore: "layer2_opacity" becomes
    // "opacity". A name of seven characters or fewer is left whole, since cutting it would leave
    // no label.
    if (layerIndexOfParameter(name) < 0 || name.size() <= 7) return;
    row.label = name.substr(7);
    // The value bar has a label of its own, so both must be changed together.
    row.valueSlider.label = row.label;
}

// Lists the indices of the true entries in rising order: {false, true, true} gives {1, 2}. The
// result is a copy, so a later change to the flags does not disturb a loop over it.
std::vector<int32_t> setBits(const std::vector<bool>& row) {
    std::vector<int32_t> bits;
    for (size_t k = 0; k < row.size(); ++k) {
        if (row[k]) bits.push_back(int32_t(k));
    }
    return bits;
}

}  // namespace

// The canvas owns its controllers. After this call each pointer kept to one of them is dangling,
// including a row remembered for a drag.
void RKboxgroup::clearInspectorLayout() {
    for (RKcontroller* controller : controllers) delete controller;
    controllers.clear();
    inspector.clearLayout();
}

void RKboxgroup::setInspectorTop(float top) {
    // A value that is not finite, or a move of less than half a pixel, is ignored, which spares a
    // full rebuild for rounding noise.
    if (!std::isfinite(top) || std::fabs(top - inspector.inspectorTop) < 0.5f) return;
    inspector.inspectorTop = std::max(0.0f, top);
    layoutInspectorButtons();
    setControllers();
}

// Lays out from top to bottom with one cursor: the panels first, then the rows, which move the
// cursor down. The lock and range buttons come after the rows because they are placed from the
// finished controllers, and the content height is read from where the cursor ends. That height can
// force the scroll to change, in which case the whole layout runs a second time.
void InspectorPanel::rebuild(RKboxgroup& canvas) {
    canvas.clearInspectorLayout();

    RKbox* box = canvas.getSelectedBox();
    if (!box) {
        inspectorLastBox = nullptr;
        inspectorMaxScroll = inspectorContentHeight = inspectorScroll = 0.0f;
        inspectorHeaderRect = ofRectangle();
        inspectorViewport = ofRectangle();
        inspectorScrollTrack = ofRectangle();
        inspectorScrollThumb = ofRectangle();
        return;
    }
    // The scroll survives a rebuild of the same box, such as one caused by a row opening, and
    // returns to the top when another box is selected.
    if (box != inspectorLastBox) {
        inspectorLastBox = box;
        inspectorScroll = 0.0f;
    }
    // A scroll that is not a number would poison every row position.
    if (!std::isfinite(inspectorScroll)) inspectorScroll = 0.0f;

    // Geometry.
    const float windowW = float(ofGetWidth());
    const float windowH = float(ofGetHeight());
    inspectorWidth = inspectorDefaultWidth;
    inspectorCenterX = windowW - inspectorWidth / 2.0f;
    const float left = inspectorCenterX - inspectorWidth / 2.0f;
    // Keeps the header inside the window. The inner max stops the upper bound from falling below
    // zero in a window shorter than the header, as std::clamp needs its bounds in order.
    const float top = std::clamp(inspectorTop, 0.0f, std::max(0.0f, windowH - inspectorHeaderHeight));
    inspectorHeaderRect = ofRectangle(left, top, inspectorWidth, inspectorHeaderHeight);
    // The height is provisional: all the space left below the header. It shrinks to the content
    // once the rows are placed, but x, y and width are final and the rows below rely on them.
    inspectorViewport =
        ofRectangle(left + inspectorMargin, top + inspectorHeaderHeight, inspectorWidth - 2.0f * inspectorMargin,
                    std::max(0.0f, windowH - top - inspectorHeaderHeight - inspectorMargin));
    const bool groupView = !canvas.groupPath.empty();

    InspectorLayoutCursor cursor;
    // The strip kept free on the right holds the row buttons. The range button starts 53 from the
    // viewport's right edge, or 82 in a group view, where the expose buttons take the outermost
    // place; 60 and 90 leave a small gap beside the row.
    cursor.rowWidth = std::max(1.0f, inspectorViewport.width - (groupView ? 90.0f : 60.0f));
    cursor.rowCenterX = inspectorViewport.x + cursor.rowWidth / 2.0f;
    cursor.rowHeight = inspectorRowHeight;
    cursor.gap = inspectorRowGap;
    // Stays null unless the box is a shader with advanced mapping. The layer headers and the
    // folding of layers both depend on it, so otherwise layer parameters are laid out as plain
    // rows.
    MappingState* mapping = nullptr;
    if (auto* shader = dynamic_cast<RKbox_shader*>(box); shader && shader->hasAdvancedMapping()) {
        mapping = shader->mappingState();
    }
    int32_t lastTextureLayer = -1;

    // Panels above the rows.
    cursor.y = inspectorViewport.y + inspectorInset - inspectorScroll;
    auto* media = dynamic_cast<RKMediaInspectable*>(box);
    // The transport moves the cursor through its reference argument, while the inputs panel
    // returns the new position.
    if (media) layoutMediaTransport(media, cursor.y);
    cursor.y = layoutInputsPanel(canvas, box, cursor.y);
    if (box->getTipo() == int32_t(BoxKind::kinect2)) {
        // Three equal buttons across the panel width.
        const float width = (inspectorViewport.width - 2.0f * inspectorInset - 8.0f) / 3.0f;
        for (int32_t i = 0; i < 3; ++i) {
            // Three widths and two gaps of 4 fill the space between the insets: with 308 available
            // each button is 100 wide, and they start at 0, 104 and 208.
            kinectStreamRects[size_t(i)] = ofRectangle(inspectorViewport.x + inspectorInset + float(i) * (width + 4.0f),
                                                       cursor.y, width, kKinectButtonHeight);
        }
        cursor.y += cursor.gap + kKinectBand;
    }
    if (box->getTipo() == int32_t(BoxKind::cam)) {
        cameraStatusRect = ofRectangle(inspectorViewport.x + inspectorInset, cursor.y,
                                       inspectorViewport.width - 2.0f * inspectorInset, kCameraStatusHeight);
        cursor.y += cursor.gap + kCameraStatusHeight;
    }

    // Display order: with any transform name (or a media box) every row top is
    // fixed first, ranked names first; otherwise rows follow the list.
    BoxParameterList& params = box->parameters;
    const int32_t count = params.size();
    bool reorder = media || hasMediaTransport(box);
    // Rank 1000 marks a name with no transform rank, so a single ranked name is enough to switch
    // the whole list to the fixed order.
    for (int32_t k = 0; k < count && !reorder; ++k) reorder = transformParamRank(params.getParameter(k).name) != 1000;
    // Parameters that the media transport shows are skipped below and keep this starting value; it
    // does not matter, because their rows are hidden.
    std::vector<float> rowTop(size_t(count), cursor.y);
    if (reorder) {
        // One pass per rank, and within a rank the parameters keep their list order.
        for (int32_t rank : {0, 1, 2, 3, 4, 1000}) {
            for (int32_t k = 0; k < count; ++k) {
                const BoxParameter& p = params.getParameter(k);
                if (transformParamRank(p.name) != rank || isMediaTransportParam(box, p.name)) continue;
                rowTop[size_t(k)] = cursor.y;
                // This height must agree with the one used when the widget is made below, or the
                // rows would overlap or leave holes.
                cursor.y += (isFloatParam(p) ? complexSliderHeight(&p, cursor.rowHeight) : cursor.rowHeight) + cursor.gap;
            }
        }
    }

    // Widgets are made in list order even when they are shown in another, so controllers[k]
    // belongs to parameter k. The expose buttons count on that index.
    for (int32_t k = 0; k < count; ++k) {
        BoxParameter& p = params.getParameter(k);
        const std::string name = p.name;
        const bool mediaHidden = isMediaTransportParam(box, name);
        const int32_t layer = layerIndexOfParameter(name);
        // Adds a header when the layer number differs from that of the last layer row. It comes
        // before the hidden test, so a folded layer still shows the header.
        if (mapping && layer >= 0 && layer != lastTextureLayer) {
            textureHeaders.push_back(TextureHeaderRow{
                layer, ofRectangle(inspectorViewport.x + inspectorInset, cursor.y,
                                   inspectorViewport.width - 2.0f * inspectorInset, inspectorItemHeight)});
            cursor.y += cursor.gap + inspectorItemHeight;
            lastTextureLayer = layer;
        }
        const bool hidden = mediaHidden || (mapping && layer >= 0 && !mapping->layers[size_t(layer)].expanded);
        const float top = reorder ? rowTop[size_t(k)] : cursor.y;

        if (isFloatParam(p)) {
            auto* row = new RKComplexSlider();
            if (hidden) {
                // A hidden parameter gets a widget too, since leaving it out would shift the index
                // of the rows after it.
                row->setup(cursor.rowCenterX, kHiddenRowY, cursor.rowWidth, cursor.rowHeight, &p);
                dropLayerPrefix(*row, name);
                // Zero size makes the button pass further down give this row empty rectangles.
                row->w = row->h = 0.0f;
                canvas.controllers.push_back(row);
                continue;
            }
            const float h = complexSliderHeight(&p, cursor.rowHeight);
            // setup takes the centre of the row, not its top: a top of 100 and a height of 40 give
            // 120.
            row->setup(cursor.rowCenterX, top + h / 2.0f, cursor.rowWidth, h, &p);
            dropLayerPrefix(*row, name);
            canvas.controllers.push_back(row);
            // With fixed tops the cursor already stands below the last row, so it must not move
            // again. This also leaves out the colour swatches for such boxes.
            if (reorder) continue;
            cursor.y += h + cursor.gap;

            // A swatch below the row that closes a complete @color group.
            if (p.colorChannel == 0) continue;
            BoxParameter* channels[3] = {nullptr, nullptr, nullptr};
            // Cleared when a later parameter belongs to the same group, so only the last one
            // places the swatch. With channels at 4, 5 and 6, rows 4 and 5 see a later member and
            // row 6 closes the group.
            bool closes = true;
            for (int32_t j = 0; j < count; ++j) {
                BoxParameter& q = params.getParameter(j);
                if (q.colorChannel == 0 || q.colorGroup != p.colorGroup) continue;
                // The range test keeps the index inside the three entries, and a group that lacks
                // a channel gets no swatch.
                if (q.colorChannel >= 1 && q.colorChannel <= 3) channels[q.colorChannel - 1] = &q;
                if (j > k) closes = false;
            }
            if (closes && channels[0] && channels[1] && channels[2]) {
                // The swatch keeps pointers to the box's own parameters, so it is usable only
                // while they stay where they are.
                colorSwatches.push_back(ColorSwatch{
                    ofRectangle(cursor.rowCenterX - cursor.rowWidth / 2.0f, cursor.y, cursor.rowWidth, kSwatchHeight),
                    channels[0], channels[1], channels[2]});
                cursor.y += cursor.gap + kSwatchHeight;
            }
        } else {
            auto* toggle = new RKToogle();
            toggle->param = &p;
            // The toggle is inspectorItemHeight tall but is centred in a slot of the full row
            // height, which is also what the cursor moves by.
            toggle->setupLabeled(cursor.rowCenterX, top + cursor.rowHeight / 2.0f, cursor.rowWidth, inspectorItemHeight,
                                 name, p.boolValue);
            toggle->switchStyle = true;
            if (hidden) {
                toggle->y = kHiddenRowY;
                toggle->w = toggle->h = 0.0f;
            }
            canvas.controllers.push_back(toggle);
            if (!hidden && !reorder) cursor.y += cursor.rowHeight + cursor.gap;
        }
    }

    // collectExposedParams only appends, so entries left from the last layout would put the
    // sources out of step with the rows.
    exposedParamSources.clear();
    // At most one of these two adds rows: the first returns at once inside a group, and the second
    // runs only there.
    layoutGroupRows(canvas, box, cursor);
    if (groupView && canvas.gIdx >= 0) layoutGroupView(canvas, cursor);

    // Lock and custom-range buttons beside every visible bound row.
    const float viewportRight = inspectorViewport.getRight();
    for (RKcontroller* controller : canvas.controllers) {
        if (!controller->param || !(controller->w > 0.0f)) {
            // Empty rectangles hold the place of this controller, because the press handlers use
            // one index for these lists and for the controllers.
            lockRects.emplace_back();
            rangeRects.emplace_back();
            continue;
        }
        const auto* row = dynamic_cast<RKComplexSlider*>(controller);
        // A slider's box can be taller than its value line, so the buttons follow rowY and not the
        // centre. The 11 is half the button size and turns a centre into a top.
        const float rowY = (row ? row->rowY : controller->y) - 11.0f;
        // In a group view the expose button covers the strip from 28 to 4 left of the edge, so the
        // lock ends at 33, with a gap of 5.
        const ofRectangle lock(viewportRight - (groupView ? 33.0f : 4.0f) - kRowButtonSize, rowY, kRowButtonSize,
                               kRowButtonSize);
        lockRects.push_back(lock);
        rangeRects.push_back(isFloatParam(*controller->param)
                                 ? ofRectangle(lock.x - kRowButtonSize - 5.0f, rowY, kRowButtonSize, kRowButtonSize)
                                 : ofRectangle());
    }

    // Content height and scroll.
    const float lastGap = canvas.controllers.empty() ? 0.0f : cursor.gap;
    // Adds the scroll back, so the height does not depend on it. Suppose the viewport starts at
    // 100, the inset is 8, the scroll 50 and the gap 6: rows of 400 run from 58 and leave the
    // cursor at 464, and 464 - 6 + 50 - 100 + 8 = 416, the rows plus both insets.
    inspectorContentHeight =
        std::max(0.0f, cursor.y - lastGap + inspectorScroll - inspectorViewport.y + inspectorInset);
    // A short content pulls the panel's lower edge up, and a long one is cut at the window and
    // scrolls.
    const float viewportHeight =
        std::min(std::max(0.0f, windowH - top - inspectorHeaderHeight - inspectorMargin), inspectorContentHeight);
    inspectorViewport.height = viewportHeight;
    inspectorHeight = inspectorHeaderHeight + viewportHeight + inspectorMargin;
    inspectorCenterY = top + inspectorHeight / 2.0f;
    // The part that does not fit: a content of 700 in a view of 500 can scroll by 200.
    inspectorMaxScroll = std::max(0.0f, inspectorContentHeight - viewportHeight);
    const float oldScroll = inspectorScroll;
    inspectorScroll = std::clamp(inspectorScroll, 0.0f, inspectorMaxScroll);
    // Folding a layer can leave the scroll past the new end, with the rows already placed by the
    // old value. The flag limits this to one extra pass.
    if (std::fabs(oldScroll - inspectorScroll) > 0.01f && !inspectorRebuilding) {
        // The rows move with the corrected scroll.
        inspectorRebuilding = true;
        rebuild(canvas);
        inspectorRebuilding = false;
        // The inner pass has replaced the widgets and set the scrollbar, so the pointers held here
        // are stale and nothing may follow.
        return;
    }

    inspectorScrollTrack =
        ofRectangle(viewportRight - 4.0f, inspectorViewport.y + 2.0f, 3.0f, std::max(0.0f, viewportHeight - 4.0f));
    if (inspectorMaxScroll > 0.0f) {
        const float trackH = inspectorScrollTrack.height;
        // The thumb takes the visible share of the track: a track of 496 with 500 of 1000 showing
        // gives 248. The minimum of 30 keeps it large enough to grab.
        const float thumbH = std::max(30.0f, trackH * viewportHeight / inspectorContentHeight);
        // The thumb travels over the track less its own length, so at full scroll its lower end
        // meets the end of the track. The division is sound because this branch needs a maximum
        // above zero.
        inspectorScrollThumb = ofRectangle(
            inspectorScrollTrack.x - 1.0f,
            inspectorScrollTrack.y + inspectorScroll / inspectorMaxScroll * (trackH - thumbH), 5.0f, thumbH);
    } else {
        inspectorScrollThumb = ofRectangle();
    }

    std::cout << "setControllers done: controllers=" << canvas.controllers.size()
              << " exposeButtons=" << exposeButtons.size() << " groupActive=" << (groupView ? 1 : 0)
              << " gIdx=" << canvas.gIdx << " openNum=" << canvas.openNum << std::endl;
}

// ---- Group rows ----

void InspectorPanel::addParamHeader(const std::string& label, InspectorLayoutCursor& cursor) {
    paramHeaders.push_back(
        ParamHeader{ofRectangle(inspectorViewport.x, cursor.y, cursor.rowWidth, kHeaderHeight), label});
    cursor.y += kHeaderHeight + 1.0f;
}

// Adds one row at the cursor and moves the cursor past it. The label reaches only a toggle; a
// slider is set up from the parameter alone.
void InspectorPanel::addParamWidget(RKboxgroup& canvas, BoxParameter* param, const std::string& label,
                                    InspectorLayoutCursor& cursor) {
    if (isFloatParam(*param)) {
        const float h = complexSliderHeight(param, cursor.rowHeight);
        auto* row = new RKComplexSlider();
        row->setup(cursor.rowCenterX, cursor.y + h / 2.0f, cursor.rowWidth, h, param);
        canvas.controllers.push_back(row);
        cursor.y += h + cursor.gap;
        return;
    }
    auto* toggle = new RKToogle();
    toggle->param = param;
    toggle->setupLabeled(cursor.rowCenterX, cursor.y + cursor.rowHeight / 2.0f, cursor.rowWidth, inspectorItemHeight,
                         label, param->boolValue);
    toggle->switchStyle = true;
    canvas.controllers.push_back(toggle);
    cursor.y += cursor.gap + cursor.rowHeight;
}

void InspectorPanel::layoutGroupRows(RKboxgroup& canvas, RKbox* box, InspectorLayoutCursor& cursor) {
    // A group selected at the root shows the parameters its children expose.
    if (!canvas.groupPath.empty() || canvas.openNum < 0 || canvas.openNum >= int32_t(canvas.boxes.size())) return;
    // Both the box at openNum and the selected box must be groups, or no rows are added.
    if (!dynamic_cast<RKbox_preset*>(canvas.boxes[size_t(canvas.openNum)])) return;
    auto* preset = dynamic_cast<RKbox_preset*>(box);
    if (!preset) return;

    std::string lastLabel;
    for (size_t j = 0; j < preset->children.size() && j < preset->exposedParams.size(); ++j) {
        RKbox* child = preset->children[j];
        if (!child) continue;
        const int32_t own = child->parameters.size();
        auto* childPreset = dynamic_cast<RKbox_preset*>(child);
        for (int32_t k : setBits(preset->exposedParams[j])) {
            // A bit beyond the child's own parameters stands for a parameter of
            // one of its inner boxes.
            RKbox* inner = nullptr;
            int32_t innerParam = -1;
            if (k >= own && childPreset && j < preset->exposedParamOriginalIndices.size() &&
                size_t(k) < preset->exposedParamOriginalIndices[j].size()) {
                // For example, with five own parameters, bit 7 and the entry {1, 2} lead to
                // parameter 2 of inner box 1. The filler {-1, -1} fails the test below and leaves
                // inner null.
                const auto [b, p] = preset->exposedParamOriginalIndices[j][size_t(k)];
                if (b >= 0 && b < int32_t(childPreset->children.size())) inner = childPreset->children[size_t(b)];
                innerParam = p;
            }
            std::string label = child->nombre;
            if (inner) label += kNameSeparator + inner->nombre;
            // Rows that follow each other with the same label share one header, and a small space
            // goes before each header but the first.
            if (label != lastLabel) {
                if (!lastLabel.empty()) cursor.y += 4.0f;
                addParamHeader(label, cursor);
                lastLabel = label;
            }
            if (k < own) {
                BoxParameter& p = child->parameters.getParameter(k);
                addParamWidget(canvas, &p, p.name, cursor);
            } else if (inner && innerParam >= 0 && innerParam < inner->parameters.size()) {
                BoxParameter& p = inner->parameters.getParameter(innerParam);
                addParamWidget(canvas, &p, p.name, cursor);
            }
        }
    }
}

// Goes depth first: the rows of a nested group come before those the child itself exposes, and the
// prefix grows into a path such as "A  /  B".
void InspectorPanel::collectExposedParams(RKboxgroup& canvas, RKbox_preset* preset, const std::string& prefix,
                                          InspectorLayoutCursor& cursor) {
    if (!preset || preset->children.empty()) return;
    for (size_t bi = 0; bi < preset->children.size() && bi < preset->exposedParams.size(); ++bi) {
        RKbox* child = preset->children[bi];
        if (!child) continue;
        const std::string path = prefix.empty() ? child->nombre : prefix + kNameSeparator + child->nombre;
        if (auto* nested = dynamic_cast<RKbox_preset*>(child)) collectExposedParams(canvas, nested, path, cursor);
        bool first = true;
        for (int32_t ei : setBits(preset->exposedParams[bi])) {
            std::cout << "  collectExposedParams: found exposed param bi=" << bi << " ei=" << ei << " in preset \""
                      << preset->nombre << "\" child \"" << child->nombre << "\"" << std::endl;
            if (first) {
                if (bi > 0) cursor.y += 4.0f;
                addParamHeader(path, cursor);
                // The header waits for the first exposed entry, so a child that exposes nothing
                // leaves no trace in the panel.
                first = false;
            }
            if (ei < child->parameters.size()) {
                BoxParameter& p = child->parameters.getParameter(ei);
                addParamWidget(canvas, &p, p.name, cursor);
                // Must stay paired with the widget added just above: entry i describes the i-th
                // row after the child's own, and the expose buttons look it up that way.
                exposedParamSources.emplace_back(int32_t(bi), ei);
            }
        }
    }
}

// Needs a gIdx of zero or more, which rebuild tests before the call; only the upper bound is
// tested here.
void InspectorPanel::layoutGroupView(RKboxgroup& canvas, InspectorLayoutCursor& cursor) {
    RKbox_preset* active = canvas.getActivePreset();
    std::cout << "GROUPVIEW: activePreset=" << (active ? active->nombre : std::string("NULL"))
              << " gIdx=" << canvas.gIdx;
    if (active) std::cout << " boxCount=" << active->children.size();
    std::cout << std::endl;
    if (active && canvas.gIdx < int32_t(active->children.size())) {
        RKbox* child = active->children[size_t(canvas.gIdx)];
        std::cout << "GROUPVIEW: selectedBox=" << (child ? child->nombre : std::string("NULL"))
                  << " tipo=" << (child ? std::to_string(child->getTipo()) : std::string("N/A"))
                  << " PRESETBOX=" << int32_t(BoxKind::preset) << std::endl;
        if (dynamic_cast<RKbox_preset*>(child)) {
            auto* selected = dynamic_cast<RKbox_preset*>(canvas.getSelectedBox());
            std::cout << "GROUPVIEW: childPreset=" << (selected ? selected->nombre : std::string("NULL"))
                      << " children=" << (selected ? int64_t(selected->children.size()) : -1)
                      << " exposedSize=" << (selected ? int64_t(selected->exposedParams.size()) : -1) << std::endl;
            if (selected) {
                for (size_t j = 0; j < selected->children.size() && j < selected->exposedParams.size(); ++j) {
                    for (int32_t k : setBits(selected->exposedParams[j])) {
                        std::cout << "GROUPVIEW: FOUND exposed: child[" << j << "]="
                                  << (selected->children[j] ? selected->children[j]->nombre : std::string("NULL"))
                                  << " param[" << k << "]" << std::endl;
                    }
                }
                collectExposedParams(canvas, selected, selected->nombre, cursor);
            }
        }
    }

    // One expose button per row of the selected child.
    if (!active || canvas.gIdx >= int32_t(active->exposedParams.size())) return;
    const size_t row = size_t(canvas.gIdx);
    RKbox* child = canvas.gIdx < int32_t(active->children.size()) ? active->children[row] : nullptr;
    const size_t own = child ? size_t(child->parameters.size()) : 0;
    // Counted after the inner rows were added, so it covers the child's own parameters followed by
    // the collected ones.
    const size_t n = canvas.controllers.size();
    std::vector<bool>& bits = active->exposedParams[row];
    // The list only grows, so flags already set survive a layout with fewer rows, and new rows
    // start as not exposed.
    if (bits.size() < n) bits.resize(n, false);
    auto& origins = active->exposedParamOriginalIndices;
    if (origins.size() < row + 1) origins.resize(row + 1);
    // The filler {-1, -1} means that the row has no inner source, and layoutGroupRows turns it
    // away.
    if (origins[row].size() < n) origins[row].resize(n, {-1, -1});
    const bool buttonHeld = ofGetMousePressed(-1);
    for (size_t j = 0; j < n; ++j) {
        RKcontroller* controller = canvas.controllers[j];
        const auto* slider = dynamic_cast<RKComplexSlider*>(controller);
        auto* button = new RKExposeButton();
        // A centre 16 from the edge with a size of 24 leaves a margin of 4 on the right.
        button->setup(inspectorViewport.getRight() - 12.0f - 4.0f, slider ? slider->rowY : controller->y,
                      kExposeButtonSize);
        // The press in progress must not flip a button made under it.
        button->armed = !buttonHeld;
        button->on = j < bits.size() && bits[j];
        // Records where an inner row comes from, which layoutGroupRows reads once the group is
        // shown from the root. With five own parameters, row 6 takes source 1.
        if (j >= own && j - own < exposedParamSources.size()) origins[row][j] = exposedParamSources[j - own];
        exposeButtons.push_back(button);
    }
}

// ---- Media transport ----

void InspectorPanel::layoutMediaTransport(RKMediaInspectable* media, float& y) {
    if (!media) return;
    const float x0 = inspectorViewport.x + inspectorInset;
    const float w = inspectorViewport.width - 2.0f * inspectorInset;
    // Media that is not ready yet also gets the full panel; once ready, it keeps it only if it has
    // a timeline.
    mediaTransportExpanded = media->hasTimeline() || !media->isMediaReady();
    const bool fit = media->hasFitMode();
    const float f = fit ? 32.0f : 0.0f;
    // With a fit row the panel is 176 high, or 42 when folded; without it both lose 32, giving 144
    // and 10.
    const float panelHeight = (mediaTransportExpanded ? 176.0f : 42.0f) - (32.0f - f);
    transportPanelRect = ofRectangle(x0, y, w, panelHeight);
    transportFitRect = fit ? ofRectangle(x0 + 8.0f, y + 9.0f, w - 16.0f, 24.0f) : ofRectangle();
    if (mediaTransportExpanded) {
        // Top of the first button row: 41 below the panel top with a fit row, 9 without. The rows
        // below are offsets from it, so they move up together.
        const float o = y + 9.0f + f;
        transportRestartRect = ofRectangle(x0 + 8.0f, o, 24.0f, 24.0f);
        transportPrevFrameRect = ofRectangle(x0 + 37.0f, o, 24.0f, 24.0f);
        transportPlayRect = ofRectangle(x0 + 66.0f, o, 32.0f, 24.0f);
        transportNextFrameRect = ofRectangle(x0 + 103.0f, o, 24.0f, 24.0f);
        transportDirectionRect = ofRectangle(x0 + 132.0f, o, 24.0f, 24.0f);
        transportLoopRect = ofRectangle(x0 + 8.0f, o + 32.0f, 78.0f, 24.0f);
        transportRateRect = ofRectangle(x0 + 91.0f, o + 32.0f, 76.0f, 24.0f);
        // Mute and volume are measured from the right edge, so extra width opens up between them
        // and the rate button; volume ends 8 short of the edge.
        transportMuteRect = ofRectangle(x0 + w - 126.0f, o + 32.0f, 42.0f, 24.0f);
        transportVolumeRect = ofRectangle(x0 + w - 79.0f, o + 32.0f, 71.0f, 24.0f);
        transportTimelineRect = ofRectangle(x0 + 8.0f, o + 68.0f, w - 16.0f, 18.0f);
        transportInButtonRect = ofRectangle(x0 + 8.0f, o + 94.0f, 30.0f, 24.0f);
        transportInFieldRect = ofRectangle(transportInButtonRect.getRight() + 3.0f, o + 94.0f, 75.0f, 24.0f);
        transportOutButtonRect = ofRectangle(x0 + w - 116.0f, o + 94.0f, 30.0f, 24.0f);
        // Starts 3 after its button and, like the volume bar, ends 8 short of the panel's right
        // edge: 116 - 30 - 3 - 75 = 8.
        transportOutFieldRect = ofRectangle(transportOutButtonRect.getRight() + 3.0f, o + 94.0f, 75.0f, 24.0f);
    }
    y += panelHeight + inspectorRowGap;
}
