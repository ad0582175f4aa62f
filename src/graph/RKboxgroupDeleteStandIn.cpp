// Stand-in: deleting one root box as the cue's apply needs it, until the
// deletion work on main (RKboxgroupDelete.cpp) comes into this branch and
// replaces this file.
#include <algorithm>

#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

bool RKboxgroup::deleteBoxAt(int32_t index) {
    if (index < 0 || index >= int32_t(boxes.size())) return false;
    if (isCueDraftMode() && !applyingCue) {
        deleteBoxInCue(index);
        return true;
    }
    RemovedBoxRecord record = detachBox(boxes, index, nullptr);
    destroyDetachedBox(record);
    if (boxes.empty()) {
        openNum = -1;
        clearCue();
        if (activeRenderIndexRef) *activeRenderIndexRef = 0;
        galleryOn = false;
        transition.clearSources();
        return true;
    }
    const int32_t count = int32_t(boxes.size());
    if (index == openNum) {
        openNum = -1;
    } else if (index < openNum) {
        --openNum;
    }
    int32_t active = activeRenderIndexRef ? *activeRenderIndexRef : 0;
    if (index == active) {
        active = std::min(count - 1, index);
    } else if (index < active) {
        --active;
    }
    active = std::clamp(active, 0, count - 1);
    if (activeRenderIndexRef) *activeRenderIndexRef = active;
    if (!applyingCue) switchRootRender(active);
    return true;
}
