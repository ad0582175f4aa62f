// Geometry of the panels drawn over the graph and the questions the node
// editor, the mapping editor and the control entry points ask about them: the
// inspector's row order, the breadcrumb's pills, the cue and mapping panels,
// the mapping corners of a shader box. The drawing itself is the node
// editor's.
#include <algorithm>

#include "composition/RKbox_preset.h"
#include "editor/RKcontroller.h"
#include "graph/PanelGeometry.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "shaders/RKbox_shader.h"

namespace {

// Has to equal the rank transformParamRank() gives to rows without a fixed place:
// getParamDisplayOrder() makes one pass per listed rank, and a row with a rank outside that list
// would not be shown.
constexpr int32_t kOtherRank = 1000;
constexpr float kBreadcrumbHeight = 44.0f;


}  // namespace

// ---- Inspector rows ----

std::vector<int32_t> RKboxgroup::getParamDisplayOrder(const RKbox* box) const {
    std::vector<int32_t> order;
    if (!box) return order;
    const int32_t count = box->parameters.size();
    // Rank and visibility are worked out once per parameter, because the passes below go over the
    // whole list six times.
    std::vector<int32_t> ranks(static_cast<size_t>(count));
    std::vector<bool> shown(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const std::string& name = box->parameters.getParameter(i).name;
        ranks[size_t(i)] = transformParamRank(name);
        shown[size_t(i)] = !isMediaTransportParam(box, name);
    }
    // Named rows first, in rank order; every other row after them in list order.
    for (int32_t rank : {0, 1, 2, 3, 4, kOtherRank}) {
        for (int32_t i = 0; i < count; ++i) {
            // What is stored is the parameter's index, and its position in the result is the row.
            // Four shown parameters with ranks 1000, 2, 0 and 1000 give the order 2, 1, 0, 3:
            // equal ranks keep their list order.
            if (shown[size_t(i)] && ranks[size_t(i)] == rank) order.push_back(i);
        }
    }
    return order;
}

int32_t RKboxgroup::getSelectedParamRowCount() const {
    return int32_t(getParamDisplayOrder(getSelectedBox()).size());
}

BoxParameter* RKboxgroup::getSelectedBoxParam(int32_t row) const {
    RKbox* box = getSelectedBox();
    // The argument is a row on screen, not a parameter index, so it is translated first; the two
    // differ once rows are reordered or hidden.
    return box ? boundInspectorParam(inspectorParamIndex(box, row)) : nullptr;
}

std::vector<BoxParameter*> RKboxgroup::getInspectorParams() const {
    std::vector<BoxParameter*> params;
    for (const RKcontroller* widget : controllers) {
        // Several widgets may edit one parameter; it is listed once, at the place of its first
        // widget.
        if (widget && widget->param && std::find(params.begin(), params.end(), widget->param) == params.end()) {
            params.push_back(widget->param);
        }
    }
    return params;
}

// ---- Breadcrumb ----

int32_t RKboxgroup::hitBreadcrumb(float x, float y) const {
    // The height is tested first, so the pills are not worked out for a pointer above or below the
    // bar.
    if (y < breadcrumbTop || y > breadcrumbTop + kBreadcrumbHeight) return -1;
    const std::vector<BreadcrumbPill> pills = breadcrumbPills();
    for (size_t i = 0; i < pills.size(); ++i) {
        // Both edges count as inside, so where two pills touch the earlier one is hit.
        if (x >= pills[i].x && x <= pills[i].x + pills[i].width) return int32_t(i);
    }
    return -1;
}

// ---- Cue panel ----

ofRectangle RKboxgroup::getCuePanelRect() const { return cuePanelRect; }

void RKboxgroup::setCuePanelRect(float x, float y, float width, float height) {
    cuePanelRect.set(x, y, width, height);
    // The stored rectangle may differ from the one asked for, so callers should read it back
    // rather than keep their own values.
    clampCuePanel();
}

ofRectangle RKboxgroup::getCuePreviewRect() const { return getCuePreviewBox() ? cuePanelRect : ofRectangle(); }

// ---- Mapping panel ----

ofRectangle RKboxgroup::getMappingPanelRect() const { return mappingPanelRect; }

void RKboxgroup::setMappingPanelRect(float x, float y, float width, float height) {
    mappingPanelRect.set(x, y, width, height);
    clampMappingPanel();
}

// Empty while the editor is closed, unlike getMappingPanelRect(), which returns the stored
// rectangle either way.
ofRectangle RKboxgroup::getMappingPanelBounds() const { return mappingEditorOpen ? mappingPanelRect : ofRectangle(); }

ofRectangle RKboxgroup::getMappingTitleButtonRect(int32_t k) const {
    const ofRectangle& panel = mappingPanelRect;
    // Buttons are placed from the right edge, 18 wide with 5 between them. For a panel at x 0 and
    // 400 wide, k = 3 starts at 372 and ends 10 short of the edge, and k = 0 starts at 303.
    return ofRectangle(panel.x + panel.width - 10.0f - 18.0f - float(3 - k) * 23.0f, panel.y + 6.0f, 18.0f, 18.0f);
}

ofRectangle RKboxgroup::getMappingPreviewRect() const {
    const ofRectangle& panel = mappingPanelRect;
    // A box with advanced mapping has a title area twice as high. With no box being mapped, the
    // lower one is used.
    const float title = isAdvancedMappingBox(getMappingBox()) ? 60.0f : 30.0f;
    // The floor of 1 keeps both sides positive in a tiny panel, since the height is a divisor
    // below.
    const float areaWidth = std::max(panel.width - 20.0f, 1.0f);
    const float areaHeight = std::max(panel.height - title - 20.0f, 1.0f);
    // Without a render height there is no picture shape to keep, so the preview takes the shape of
    // the area and fills it.
    const float aspect = renderHeight > 0 ? float(renderWidth) / float(renderHeight) : areaWidth / areaHeight;
    float fittedWidth = areaWidth;
    float fittedHeight = areaWidth / aspect;
    // The full width is tried first and given up only if the height doesn't fit. A plain box in a
    // panel of 420 by 330 has an area of 400 by 280: a 16:9 picture fits as 400 by 225, while a
    // square one would be 400 high and is cut to 280 by 280, then centred with 60 free on each
    // side.
    if (fittedHeight > areaHeight) {
        fittedHeight = areaHeight;
        fittedWidth = areaHeight * aspect;
    }
    return ofRectangle(panel.x + 10.0f + (areaWidth - fittedWidth) / 2.0f,
                       panel.y + title + 10.0f + (areaHeight - fittedHeight) / 2.0f, fittedWidth, fittedHeight);
}

bool RKboxgroup::isAdvancedMappingBox(const RKbox* box) const {
    const auto* shader = dynamic_cast<const RKbox_shader*>(box);
    return shader && shader->hasAdvancedMapping();
}

RKbox_shader* RKboxgroup::getMappingBox() const {
    // The editor belongs to the box it was opened for, so a change of selection or of group view
    // gives null even while it is open.
    if (!mappingEditorOpen || getSelectedIndex() != mappingRootIndex || groupPath != mappingGroupPath) return nullptr;
    RKbox* box = getSelectedBox();
    if (!box || box->getTipo() != int32_t(BoxKind::shader)) return nullptr;
    auto* shader = dynamic_cast<RKbox_shader*>(box);
    // An index can come to hold another box after a deletion, so the uid has to match as well.
    if (!shader || shader->uid != mappingBoxUid) return nullptr;
    return isAdvancedMappingBox(shader) || findCornerParams(shader).isComplete() ? shader : nullptr;
}

bool RKboxgroup::canMapBox(const RKbox* box) const {
    if (!box || box->getTipo() != int32_t(BoxKind::shader)) return false;
    // Asks only whether the box could be mapped, whatever the editor's state: it needs either
    // advanced mapping or a complete set of corner parameters.
    return isAdvancedMappingBox(box) || findCornerParams(box).isComplete();
}

CornerParamIndices RKboxgroup::findCornerParams(const RKbox* box) {
    // A missing box is passed on as a null parameter list, so the box is not dereferenced here.
    return findCornerParamIndices(box ? &box->parameters : nullptr);
}

std::array<glm::vec2, 4> RKboxgroup::getCornerValues(const RKbox* box) {
    return cornerValues(box ? &box->parameters : nullptr);
}
