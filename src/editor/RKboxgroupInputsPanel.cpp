// The INPUTS panel of the inspector: one row per input of the selected box
// with its source, and buttons to move an input up, expose it to the group
// shown, and unlink it; a header folds the rows and counts the linked inputs.
// The layout is part of the inspector rebuild; texts and states are read from
// the box every frame.
#include <algorithm>
#include <utility>

#include "composition/RKbox_preset.h"
#include "editor/InputsPanel.h"
#include "editor/Tooltip.h"
#include "graph/PanelGeometry.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"

namespace {

// Side of the square row buttons; layoutInputsPanel centres them with (item - kButton) / 2, so a
// row 24 high would leave 3 above and 3 below.
constexpr float kButton = 18.0f;

const ofColor kTeal(0, 175, 190);
const ofColor kDim(100, 110, 120);
const ofColor kHover(40, 48, 56);
const ofColor kRule(55, 55, 65);

// Hover test against the UI mouse. InspectorPanel::draw moves that mouse far away while it is
// outside the viewport, so rows scrolled out of sight do not light up.
bool pointerIn(const ofRectangle& r) { return r.inside(float(ofGetMouseX()), float(ofGetMouseY())); }

void drawText(const std::string& text, float x, float y) {
    if (p_font.isLoaded()) p_font.drawString(text, x, y);
}

// Until the font is loaded this falls back to the theme's estimate, so the right-aligned texts
// still get a usable width even though drawText draws nothing.
float textWidth(const std::string& text) { return p_font.isLoaded() ? p_font.stringWidth(text) : themeTextWidth(text); }

}  // namespace

// Walks the preset tree depth first and appends one snapshot per preset, a parent before the
// presets nested in it. Starting with path {A}, a child preset B that holds C yields {A}, {A, B}
// and {A, B, C}. The output is not cleared here, so earlier entries stay. A null preset adds
// nothing.
void collectExposedInputSnapshots(const RKbox_preset* preset, const std::vector<std::string>& namePath,
                                  std::vector<PresetExposedInputSnapshot>& output) {
    if (!preset) return;
    output.push_back(PresetExposedInputSnapshot{namePath, preset->exposedInputs});
    for (const RKbox* child : preset->children) {
        const auto* nested = dynamic_cast<const RKbox_preset*>(child);
        if (!nested) continue;
        // Each nested preset gets its own copy of the path; pushing onto a shared one would leave
        // the first sibling's name in the path of the second.
        std::vector<std::string> path = namePath;
        path.push_back(nested->nombre);
        collectExposedInputSnapshots(nested, path, output);
    }
}

// Lays the panel out from y downwards and returns the y at which the next section may start, which
// is y itself when the panel is not shown.
float InspectorPanel::layoutInputsPanel(RKboxgroup& canvas, RKbox* box, float y) {
    // Emptied before any early return: drawing and presses rely on the header width and on
    // inputRows, so nothing of an earlier box may remain.
    inputRows.clear();
    inputsHeaderRect = ofRectangle();
    if (!box) return y;
    const int32_t n = box->getInletCount();
    // A single input earns the panel only inside a group, where it can be exposed, or on a preset,
    // where its row also names the exposed target. A lone input of an ordinary box at the top
    // level gets no panel.
    const bool shown = n >= 2 || (n == 1 && (!canvas.groupPath.empty() || box->getTipo() == int32_t(BoxKind::preset)));
    if (!shown) return y;
    const float item = inspectorItemHeight;
    inputsHeaderRect =
        ofRectangle(inspectorViewport.x + inspectorInset, y, inspectorViewport.width - 2.0f * inspectorInset, item);
    // When folded, only the header takes space and inputRows stays empty, so no hidden row button
    // can be hit.
    if (!inputsExpanded) return inputsHeaderRect.getBottom() + inspectorRowGap;
    float r = inputsHeaderRect.getBottom() + 2.0f;
    const float margin = (item - kButton) / 2.0f;
    for (int32_t i = 0; i < n; ++i) {
        InputRow row;
        row.inputIndex = i;
        row.rowRect =
            ofRectangle(inputsHeaderRect.x + 2.0f, r, inspectorViewport.width - 2.0f * (inspectorInset + 2.0f), item);
        row.swapRect = ofRectangle(row.rowRect.x + 3.0f, r + margin, kButton, kButton);
        // The right-hand buttons are placed from the edge inwards: with a row ending at x 300,
        // unlink spans 279 to 297 and expose 258 to 276. The expose rectangle is also set at the
        // top level, where pressing and drawing its icon are skipped.
        row.unlinkRect = ofRectangle(row.rowRect.getRight() - 3.0f - kButton, r + margin, kButton, kButton);
        row.exposeRect = ofRectangle(row.unlinkRect.x - 3.0f - kButton, r + margin, kButton, kButton);
        inputRows.push_back(row);
        r += item + 2.0f;
    }
    return r + inspectorRowGap;
}

// Exchanges the links of an input and the one above it, and returns whether anything was swapped.
// Index 0 is refused because it has no predecessor.
bool InspectorPanel::swapInputWithPrevious(RKboxgroup& canvas, RKbox* box, int32_t index) {
    if (!box || index <= 0 || index >= box->getInletCount()) return false;
    // Neither side may be exposed: an exposed input stays out of link edits made here, as in
    // unlinkInput.
    if (canvas.isInputExposed(box, index) || canvas.isInputExposed(box, index - 1)) return false;
    RKFbohandler& a = box->inlets[size_t(index)];
    RKFbohandler& b = box->inlets[size_t(index - 1)];
    // Only the three link fields trade places; the rest of each handler, and so the input's own
    // identity, stays in its slot. They must move together, or a source name would be shown
    // against another source's texture.
    std::swap(a.connected, b.connected);
    std::swap(a.sourceFbo, b.sourceFbo);
    std::swap(a.sourceName, b.sourceName);
    // The swap is recorded once it has been made, as a pair of indices; swapping the same pair
    // again reverses it.
    canvas.recordInputSwap(box, index, index - 1);
    if (canvas.isCueDraftMode()) {
        canvas.notifySelectedEdited(CueChange::Links);
    }
    return true;
}

// Removes the link of one input. Returns false without recording anything when the index is out of
// range, the input is exposed or there is no link to remove.
bool InspectorPanel::unlinkInput(RKboxgroup& canvas, RKbox* box, int32_t index) {
    if (!box || index < 0 || index >= box->getInletCount() || canvas.isInputExposed(box, index)) return false;
    RKFbohandler& inlet = box->inlets[size_t(index)];
    if (!inlet.connected) return false;
    // The source must be looked up while the link still exists; after unlink() there would be
    // nothing to record as the earlier state. The empty string passed below stands for no source.
    const std::string before = canvas.inputSourceUid(canvas.getCurrentBoxes(), box, index);
    inlet.unlink();
    canvas.recordInputLinkChange(box, index, before, std::string());
    if (canvas.isCueDraftMode()) {
        canvas.notifySelectedEdited(CueChange::Links);
    }
    return true;
}

// Returns true when the press belongs to this panel and should go no further. It works on the
// rectangles of the last layout, so folding the header rebuilds the inspector straight away.
bool InspectorPanel::inputsPanelPressed(RKboxgroup& canvas, RKbox* box) {
    const float px = float(ofGetMouseX());
    const float py = float(ofGetMouseY());
    // Rows can be scrolled beyond the viewport while keeping their rectangles; without this test a
    // press on the header band could hit a row lying beneath it.
    if (!(inspectorViewport.width > 0.0f) || !inspectorViewport.inside(px, py)) return false;
    if (box && inputsHeaderRect.width > 0.0f && inputsHeaderRect.inside(px, py)) {
        inputsExpanded = !inputsExpanded;
        rebuild(canvas);
        return true;
    }
    // Copies: the operations below may rebuild the inspector, which empties inputRows.
    const std::vector<InputRow> rows = inputRows;
    for (const InputRow& row : rows) {
        const int32_t i = row.inputIndex;
        if (!canvas.groupPath.empty() && row.exposeRect.inside(px, py)) {
            canvas.toggleInputExposure(box, i);
            return true;
        }
        // Unlinked inputs fall through here. A linked but exposed input still consumes the press,
        // although unlinkInput then refuses to change it.
        if (row.unlinkRect.inside(px, py) && box && i < box->getInletCount() && box->inlets[size_t(i)].connected) {
            unlinkInput(canvas, box, i);
            return true;
        }
        // The press is consumed even when the swap is refused, so the greyed arrow does not pass
        // it on.
        if (i > 0 && row.swapRect.inside(px, py)) {
            swapInputWithPrevious(canvas, box, i);
            return true;
        }
    }
    return false;
}

void InspectorPanel::drawInputsPanel(RKboxgroup& canvas, RKbox* box) {
    // A zero header width means that the last layout decided not to show the panel.
    if (!box || !(inputsHeaderRect.width > 0.0f)) return;
    const bool groupView = !canvas.groupPath.empty();
    const ofRectangle& header = inputsHeaderRect;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);

    const bool headerHovered = pointerIn(header);
    const float cy = header.getCenter().y;
    if (headerHovered) {
        ofFill();
        ofSetColor(kHover, 155);
        ofDrawRectRounded(header, 3.0f);
    }
    ofSetLineWidth(1.5f);
    if (headerHovered || inputsExpanded) {
        ofSetColor(kTeal);
    } else {
        ofSetColor(200, 200, 200);
    }
    const float chevronX = header.x + 11.0f;
    if (inputsExpanded) {
        ofDrawLine(chevronX - 4.0f, cy - 2.0f, chevronX, cy + 2.0f);
        ofDrawLine(chevronX, cy + 2.0f, chevronX + 4.0f, cy - 2.0f);
    } else {
        ofDrawLine(chevronX - 2.0f, cy - 4.0f, chevronX + 2.0f, cy);
        ofDrawLine(chevronX + 2.0f, cy, chevronX - 2.0f, cy + 4.0f);
    }
    if (headerHovered) {
        ofSetColor(255, 255, 255);
    } else {
        ofSetColor(200, 200, 200);
    }
    drawText("INPUTS", header.x + 25.0f, cy + 4.0f);
    const int32_t count = box->getInletCount();
    int32_t linked = 0;
    // Counted from the box on every frame, so the header stays right after a link changes without
    // a rebuild; two links on three inputs read "2/3 linked".
    for (const RKFbohandler& inlet : box->inlets) linked += inlet.connected ? 1 : 0;
    const std::string status = std::to_string(linked) + "/" + std::to_string(count) + " linked";
    ofSetColor(linked == 0 ? kDim : kTeal);
    drawText(status, header.getRight() - 8.0f - textWidth(status), cy + 4.0f);
    ofSetColor(kRule, 115);
    ofSetLineWidth(1.0f);
    ofDrawLine(header.x + 2.0f, header.getBottom(), header.getRight() - 2.0f, header.getBottom());
    drawHitboxOutline(header, headerHovered, true);

    for (const InputRow& row : inputRows) {
        const int32_t i = row.inputIndex;
        // Rows come from the last layout while the box is read now, so an index beyond the present
        // input count is skipped.
        if (i < 0 || i >= count) continue;
        const RKFbohandler& inlet = box->inlets[size_t(i)];
        const bool exposed = canvas.isInputExposed(box, i);
        const bool previousExposed = i >= 1 && canvas.isInputExposed(box, i - 1);
        // The same conditions as in swapInputWithPrevious, so the arrow is lit exactly when a
        // press on it would swap.
        const bool canSwap = i >= 1 && !exposed && !previousExposed;
        const bool canUnlink = inlet.connected && !exposed;
        // An exposed input can always be hidden again, but an unexposed one must be unlinked
        // first; the tooltip below tells the user so.
        const bool canExpose = groupView && (exposed || !inlet.connected);
        const bool swapHovered = canSwap && pointerIn(row.swapRect);
        const bool exposeHovered = canExpose && pointerIn(row.exposeRect);
        const bool unlinkHovered = canUnlink && pointerIn(row.unlinkRect);

        ofFill();
        if (pointerIn(row.rowRect)) {
            ofSetColor(kHover, (swapHovered || exposeHovered || unlinkHovered) ? 205 : 115);
            ofDrawRectRounded(row.rowRect, 3.0f);
        }
        if (swapHovered) {
            ofSetColor(0, 65, 75, 205);
            ofDrawRectRounded(row.swapRect, 3.0f);
        }
        if (unlinkHovered) {
            ofSetColor(255, 80, 80, 165);
            ofDrawRectRounded(row.unlinkRect, 3.0f);
        }
        if (exposeHovered) {
            if (exposed) {
                ofSetColor(0, 65, 75, 220);
            } else {
                ofSetColor(kHover, 220);
            }
            ofDrawRectRounded(row.exposeRect, 3.0f);
        } else if (exposed) {
            ofSetColor(0, 65, 75, 220);
            ofDrawRectRounded(row.exposeRect, 3.0f);
        }

        // Move-up arrow.
        const glm::vec2 sc = row.swapRect.getCenter();
        ofSetLineWidth(1.5f);
        if (!canSwap) {
            ofSetColor(kDim, 65);
        } else if (swapHovered) {
            ofSetColor(kTeal);
        } else {
            ofSetColor(200, 200, 200);
        }
        ofDrawLine(sc.x, sc.y + 5.0f, sc.x, sc.y - 4.0f);
        ofDrawLine(sc.x, sc.y - 4.0f, sc.x - 4.0f, sc.y);
        ofDrawLine(sc.x, sc.y - 4.0f, sc.x + 4.0f, sc.y);

        // Source and input names.
        const float baseline = row.rowRect.getCenter().y + 4.0f;
        const std::string source = inlet.connected && inlet.sourceName ? *inlet.sourceName : "Not connected";
        // The source may take 42 percent of the row but at most 165: a row 300 wide allows 126,
        // one 400 wide would give 168 and is held at 165.
        const std::string sourceText =
            fitTextWithDots(source, std::min(0.42f * row.rowRect.width, 165.0f), textWidth);
        // At the top level no expose icon is drawn, so the source text may run up to the unlink
        // button instead.
        const float sourceRight = (groupView ? row.exposeRect.x : row.unlinkRect.x) - 7.0f;
        const float sourceX = sourceRight - textWidth(sourceText);
        ofSetColor(inlet.connected ? kTeal : kDim);
        drawText(sourceText, sourceX, baseline);
        std::string name = box->getInletName(i);
        // For a preset the row also shows which inner input the name leads to, as "name > target";
        // an empty target leaves the name alone.
        if (const auto* preset = dynamic_cast<const RKbox_preset*>(box)) {
            const std::string target = preset->exposedInputTarget(name);
            if (!target.empty()) name += " > " + target;
        }
        const float nameX = row.swapRect.getRight() + 7.0f;
        ofSetColor(255, 255, 255);
        // The name gets what the source text leaves, less a gap of 12. The floor of 10 keeps the
        // width positive when the row is too narrow for both.
        drawText(fitTextWithDots(name, std::max(10.0f, sourceX - nameX - 12.0f), textWidth), nameX, baseline);
        ofSetColor(kRule, 75);
        ofSetLineWidth(1.0f);
        ofDrawLine(row.rowRect.x + 4.0f, row.rowRect.getBottom(), row.rowRect.getRight() - 4.0f, row.rowRect.getBottom());
        if (canSwap) {
            tooltipAt("Swap with " + box->getInletName(i - 1), row.swapRect.x, row.swapRect.y, row.swapRect.width,
                      row.swapRect.height);
        }

        if (groupView) {
            const glm::vec2 ec = row.exposeRect.getCenter();
            ofSetLineWidth(1.4f);
            if (exposed) {
                ofSetColor(kTeal);
            } else if (canExpose) {
                ofSetColor(200, 200, 200);
            } else {
                ofSetColor(kDim, 50);
            }
            ofDrawLine(ec.x - 5.0f, ec.y + 4.0f, ec.x - 5.0f, ec.y - 4.0f);
            ofDrawLine(ec.x - 5.0f, ec.y - 4.0f, ec.x - 1.0f, ec.y - 4.0f);
            ofDrawLine(ec.x - 1.0f, ec.y + 3.0f, ec.x + 5.0f, ec.y - 3.0f);
            ofDrawLine(ec.x + 1.0f, ec.y - 3.0f, ec.x + 5.0f, ec.y - 3.0f);
            ofDrawLine(ec.x + 5.0f, ec.y - 3.0f, ec.x + 5.0f, ec.y + 1.0f);
            const std::string tip = exposed      ? "Hide input from parent"
                                    : canExpose ? "Expose input to parent"
                                                : "Unlink texture before exposing";
            tooltipAt(tip, row.exposeRect.x, row.exposeRect.y, row.exposeRect.width, row.exposeRect.height);
        }

        const glm::vec2 uc = row.unlinkRect.getCenter();
        ofSetLineWidth(1.5f);
        if (!canUnlink) {
            ofSetColor(kDim, 45);
        } else if (unlinkHovered) {
            ofSetColor(255, 80, 80);
        } else {
            ofSetColor(200, 200, 200);
        }
        ofDrawLine(uc.x - 4.0f, uc.y - 4.0f, uc.x + 4.0f, uc.y + 4.0f);
        ofDrawLine(uc.x + 4.0f, uc.y - 4.0f, uc.x - 4.0f, uc.y + 4.0f);
        if (canUnlink) {
            tooltipAt("Unlink texture", row.unlinkRect.x, row.unlinkRect.y, row.unlinkRect.width, row.unlinkRect.height);
        }
        drawHitboxOutline(row.swapRect, swapHovered, canSwap);
        drawHitboxOutline(row.exposeRect, exposeHovered, canExpose);
        drawHitboxOutline(row.unlinkRect, unlinkHovered, canUnlink);
    }
    ofPopStyle();
    tooltipAt(inputsExpanded ? "Collapse inputs" : "Expand inputs", header.x, header.y, header.width, header.height);
}
