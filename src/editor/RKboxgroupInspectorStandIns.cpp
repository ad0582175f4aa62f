// Stand-ins for what the INPUTS panel calls of work not in this build yet:
// unlinking an input (recorded for undo). Each does the
// least its caller needs; the graph editing and history work replaces them.
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

// ---- Graph edits (replaced by the graph editing and history work) ----

bool RKboxgroup::unlinkInput(RKbox* box, int32_t index) {
    if (!box || index < 0 || index >= box->getInletCount() || isInputExposed(box, index)) return false;
    RKFbohandler& inlet = box->inlets[size_t(index)];
    if (!inlet.connected) return false;
    const std::string before = inputSourceUid(getCurrentBoxes(), box, index);
    inlet.unlink();
    recordInputLinkChange(box, index, before, std::string());
    if (isCueDraftMode()) {
        markCueChange(getViewRootIndex(), CueChange::Links);
        syncCueDrafts();
    }
    return true;
}
