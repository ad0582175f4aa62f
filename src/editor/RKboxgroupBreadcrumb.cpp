// The group breadcrumb: a bar of pills at the top of the node editor ("MAIN",
// one pill per level of the group path, one per group in the list shown), and
// moving between groups. Every level keeps its own zoom and pan, and a group
// keeps the view of its inner graph.
#include <algorithm>

#include "composition/RKbox_preset.h"
#include "editor/Tooltip.h"
#include "graph/PanelGeometry.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/time.h"
#include "platform/window.h"

namespace {

constexpr float kLeft = 8.0f;
constexpr float kPillTopOffset = 8.0f;
constexpr float kPillHeight = 28.0f;
// A window y rather than an offset: the pill tops follow breadcrumbTop, but the text does not.
constexpr float kBaseline = 67.0f;
constexpr float kGap = 2.0f;
constexpr float kSeparator = 12.0f;
constexpr float kBreadcrumbHeight = 44.0f;

// Adds 12 of padding on either side with a floor of 90: text 50 wide gives 90, text 80 wide gives
// 104.
float pillWidthFor(const std::string& label) { return std::max(90.0f, themeTextWidth(label) + 24.0f); }

}  // namespace

// The order of the pills is a contract with drawing and clicking: index 0 is the root, 1 to depth
// are the levels of the path, and the child groups follow from depth + 1. Positions are worked out
// anew on each call, so the drawn pills and the hit test agree.
std::vector<BreadcrumbPill> RKboxgroup::breadcrumbPills() const {
    std::vector<BreadcrumbPill> pills;
    const std::vector<int32_t> presets = getPresetIndices();
    const int32_t depth = int32_t(groupPath.size());
    // At the root with no groups in the list there is nowhere to go, so the result is empty; that
    // hides the bar and makes hitBreadcrumb return -1.
    if (depth + int32_t(presets.size()) + 1 <= 1) return pills;

    float x = kLeft;
    const auto add = [&](const std::string& label) {
        const float width = pillWidthFor(label);
        pills.push_back(BreadcrumbPill{label, x, width});
        x += width + kGap;
    };
    add(groupPathLabel(groupPath, boxes, 0));
    for (int32_t level = 1; level <= depth; ++level) {
        // Leaves room for the ">" that drawing puts kSeparator to the left of the pill. With pills
        // 90 wide, the root starts at 8, level 1 at 100 and level 2 at 204.
        if (level > 1) x += kSeparator;
        add(groupPathLabel(groupPath, boxes, level));
    }
    const std::vector<RKbox*>* current = getCurrentBoxes();
    const std::vector<RKbox*>& list = current ? *current : boxes;
    for (size_t k = 0; k < presets.size(); ++k) {
        const int32_t index = presets[k];
        const RKbox* box = index >= 0 && index < int32_t(list.size()) ? list[size_t(index)] : nullptr;
        std::string label = "?";
        // k counts the groups in this list, not the boxes, so an unnamed group is numbered by its
        // place among the groups. An index outside the list keeps the "?" label, which still uses
        // up a pill and keeps later indices in step.
        if (box) label = box->nombre.empty() ? "Group " + std::to_string(k) : box->nombre;
        add(label);
    }
    return pills;
}

// ---- Drawing ----

void RKboxgroup::drawGroupBreadcrumb() {
    const std::vector<BreadcrumbPill> pills = breadcrumbPills();
    if (pills.empty() || !p_font.isLoaded()) return;
    const int32_t depth = int32_t(groupPath.size());
    const float top = breadcrumbTop + kPillTopOffset;

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(18, 18, 22, 210);
    ofDrawRectRounded(kLeft, top, float(ofGetWidth()) - 16.0f, 32.0f, 4.0f);

    for (int32_t i = 0; i < int32_t(pills.size()); ++i) {
        const BreadcrumbPill& pill = pills[size_t(i)];
        ofColor fill(35, 35, 42, 220), outline(55, 55, 65, 200), text(200);
        float radius = 4.0f;
        bool underline = false;
        if (i == 0 && depth == 0) {
            fill = ofColor(40, 48, 56, 240);
            outline = ofColor(46, 190, 120, 230);
            text = ofColor(255);
            underline = true;
        } else if (i >= 1 && i <= depth) {
            radius = 3.0f;
            if (i > 1) {
                ofSetColor(150);
                p_font.drawString(">", pill.x - kSeparator, kBaseline);
            }
            if (i == depth) {
                fill = ofColor(46, 190, 120, 235);
                outline = ofColor(74, 214, 140, 255);
                text = ofColor(255);
            } else {
                fill = ofColor(40, 48, 56, 225);
            }
            tooltipAt(i == depth ? "Current group" : "Return to this parent group", pill.x, top, pill.width,
                      kPillHeight);
        }
        ofFill();
        ofSetColor(fill);
        ofDrawRectRounded(pill.x, top, pill.width, kPillHeight, radius);
        ofNoFill();
        ofSetLineWidth(1.0f);
        ofSetColor(outline);
        ofDrawRectRounded(pill.x, top, pill.width, kPillHeight, radius);
        ofFill();
        if (underline) {
            ofSetColor(74, 214, 140);
            ofDrawRectangle(pill.x + 6.0f, top + 24.0f, pill.width - 12.0f, 2.0f);
        }

        // nameEditLevel holds a pill index as passed by breadcrumbPressed, so it can also point at
        // a child group beyond the current depth.
        if (nodeGesture.nameEditActive && nodeGesture.nameEditLevel == i) {
            ofSetColor(240, 240, 245);
            ofDrawRectRounded(pill.x + 4.0f, top + 4.0f, pill.width - 8.0f, 20.0f, 2.0f);
            const float textWidth =
                p_font.stringWidth(nodeGesture.nameEditText.empty() ? " " : nodeGesture.nameEditText);
            // Centres the text but keeps it inside the field. In a pill at 100 that is 90 wide,
            // text 60 wide starts at 115; text 100 wide starts at 106, the left edge, and runs out
            // to the right.
            const float textX = std::max(pill.x + 6.0f, std::min(pill.x + (pill.width - textWidth) / 2.0f,
                                                                 pill.x + pill.width - 8.0f - textWidth));
            ofSetColor(20, 20, 28);
            p_font.drawString(nodeGesture.nameEditText, textX, kBaseline);
            // The caret shows for 20 frames and hides for 20.
            if ((ofGetFrameNum() / 20) % 2 == 0) {
                // The clamp comes before the cast, because a negative caret would become a huge
                // size_t.
                const size_t caret =
                    size_t(std::clamp(nodeGesture.nameEditCaret, 0, int32_t(nodeGesture.nameEditText.size())));
                const float caretX = textX + p_font.stringWidth(nodeGesture.nameEditText.substr(0, caret));
                ofDrawRectRounded(caretX, top + 7.0f, 2.0f, 14.0f, 1.0f);
            }
        } else {
            ofSetColor(text);
            p_font.drawString(pill.label, pill.x + (pill.width - p_font.stringWidth(pill.label)) / 2.0f, kBaseline);
        }
    }
    ofPopStyle();
}

// ---- Clicks ----

bool RKboxgroup::breadcrumbPressed() {
    // False tells the caller that no pill took the press.
    const int32_t b = hitBreadcrumb(float(ofGetMouseX()), float(ofGetMouseY()));
    if (b < 0) return false;
    const int32_t depth = int32_t(groupPath.size());
    const auto startEdit = [this](int32_t level, const RKbox* box) {
        if (!box) return;
        nodeGesture.beginNameEdit(level, box->nombre);
    };
    if (b == 0) {
        if (depth == 0) {
            resetView(0);
        } else {
            goToGroupLevel(0);
        }
    } else if (b < depth) {
        goToGroupLevel(b);
    } else if (b == depth) {
        if (nodeGesture.doubleClicked) {
            startEdit(b, getActivePreset());
        } else {
            resetView(depth);
        }
    } else {
        const std::vector<int32_t> presets = getPresetIndices();
        // Child pills follow the path, so at depth 2 pill 3 is child group 0.
        const int32_t k = b - depth - 1;
        if (k < 0 || k >= int32_t(presets.size())) return false;
        if (nodeGesture.doubleClicked) {
            const std::vector<RKbox*>* list = getCurrentBoxes();
            if (list && presets[size_t(k)] < int32_t(list->size())) startEdit(b, (*list)[size_t(presets[size_t(k)])]);
        } else {
            enterChildGroup(k);
        }
    }
    return true;
}

// Only the level slot is written here; a group's own copy is updated by storeViewOfShownPreset
// when the user moves on.
void RKboxgroup::resetView(int32_t level) {
    viewZoom = 1.0f;
    viewPan = {0.0f, 0.0f};
    storeLevelView(level);
}

// Both vectors grow together until they cover the level, with new slots at zoom 1 and no pan, so
// the indexing below stays in range.
void RKboxgroup::storeLevelView(int32_t level) {
    if (level < 0) return;
    ensureLevelViews();
    while (int32_t(levelZooms.size()) <= level) levelZooms.push_back(1.0f);
    while (levelPans.size() < levelZooms.size()) levelPans.push_back({0.0f, 0.0f});
    levelZooms[size_t(level)] = viewZoom;
    levelPans[size_t(level)] = viewPan;
}

// Has to run before groupPath changes, because the path decides whose view the current zoom and
// pan are.
void RKboxgroup::storeViewOfShownPreset() {
    // The root's view is kept too, so that MAIN brings back the view it was left with.
    if (groupPath.empty()) {
        storeLevelView(0);
        return;
    }
    if (RKbox_preset* preset = getActivePreset()) {
        preset->viewZoom = viewZoom;
        preset->viewPanX = viewPan.x;
        preset->viewPanY = viewPan.y;
    }
    storeLevelView(int32_t(groupPath.size()));
}

void RKboxgroup::clearViewSelections() {
    openNum = -1;
    gIdx = -1;
    clearMultiSelection();
}

// Level 0 and a missing group both fall back to zoom 1 without pan; goToGroupLevel therefore
// restores the root from its level slot instead.
void RKboxgroup::showPresetView(int32_t level) {
    const RKbox_preset* preset = level > 0 ? getActivePreset() : nullptr;
    viewZoom = preset ? preset->viewZoom : 1.0f;
    viewPan = preset ? glm::vec2(preset->viewPanX, preset->viewPanY) : glm::vec2(0.0f, 0.0f);
}

// The current depth is accepted too: the view is stored and loaded again, and the selection is
// cleared.
bool RKboxgroup::goToGroupLevel(int32_t level) {
    const int32_t depth = int32_t(groupPath.size());
    if (level < 0 || level > depth) return false;
    storeViewOfShownPreset();
    groupPath.resize(size_t(level));
    clearViewSelections();
    if (level == 0) {
        ensureLevelViews();
        viewZoom = levelZooms.empty() ? 1.0f : levelZooms[0];
        viewPan = levelPans.empty() ? glm::vec2(0.0f, 0.0f) : levelPans[0];
    } else {
        // A level slot is shared by whichever groups are shown at that depth, so a group's view is
        // read from the group itself and then copied to the slot.
        showPresetView(level);
        storeLevelView(level);
    }
    return true;
}

// k counts child groups, not boxes: with groups at box indices 2 and 5, k = 1 appends 5 to the
// path. The path is built and checked as a copy, so a failure leaves the path, view and selection
// unchanged.
bool RKboxgroup::enterChildGroup(int32_t k) {
    const std::vector<int32_t> presets = getPresetIndices();
    if (k < 0 || k >= int32_t(presets.size())) return false;
    std::vector<int32_t> path = groupPath;
    path.push_back(presets[size_t(k)]);
    // The new path must lead through groups only.
    const std::vector<RKbox*>* list = &boxes;
    for (const int32_t index : path) {
        if (index < 0 || index >= int32_t(list->size())) return false;
        // The cast also yields null for an empty slot, so a null box ends the walk like a box of
        // another kind.
        const auto* preset = dynamic_cast<const RKbox_preset*>((*list)[size_t(index)]);
        if (!preset) return false;
        list = &preset->children;
    }
    storeViewOfShownPreset();
    groupPath = std::move(path);
    clearViewSelections();
    showPresetView(int32_t(groupPath.size()));
    storeLevelView(int32_t(groupPath.size()));
    return true;
}

// ---- Hit test ----

int32_t RKboxgroup::hitBreadcrumb(float x, float y) const {
    // The band is 44 high and thus taller than the pills, so a press slightly above or below one
    // still counts. The gaps between pills give -1.
    if (y < breadcrumbTop || y > breadcrumbTop + kBreadcrumbHeight) return -1;
    const std::vector<BreadcrumbPill> pills = breadcrumbPills();
    for (size_t i = 0; i < pills.size(); ++i) {
        if (x >= pills[i].x && x <= pills[i].x + pills[i].width) return int32_t(i);
    }
    return -1;
}
