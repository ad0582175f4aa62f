// Canvas operations that only MIDI bindings (and the cue key) call.
#include "composition/CueState.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/log.h"
#include "platform/utils.h"

// A name that yields no box gives false and changes nothing. Otherwise the new state goes through
// the by-name setter, whose answer is returned.
bool RKboxgroup::toggleBypassByName(const std::string& name) {
    RKbox* box = getRootBoxOrDraft(findBoxIndexByName(name));
    return box && setBypassByName(name, !box->getBypass());
}

bool RKboxgroup::toggleOnOffByName(const std::string& name) {
    RKbox* box = getRootBoxOrDraft(findBoxIndexByName(name));
    return box && setOnoffByName(name, !box->getOnoff());
}

bool RKboxgroup::toggleCueBoxByIndex(int32_t index) {
    ofConsole("toggleCueBoxByIndex(" + std::to_string(index) + ") called");
    return toggleCueByIndex(index);
}

// Asking for the box that is already the cue source switches the cue off, and so does an index
// outside the list: with 3 boxes, both -1 and 3 clear it. Both of these paths answer true, even if
// no cue was active.
bool RKboxgroup::toggleCueByIndex(int32_t index) {
    ofConsole("toggleCueByIndex(" + std::to_string(index) + ") targetBoxSize=" + std::to_string(boxes.size()));
    if (index < 0 || index >= int32_t(boxes.size())) {
        ofConsole("  -> index out of range, clearCue");
        clearCue();
        return true;
    }
    ofConsole("  hasCue=" + std::string(isCueActive() ? "1" : "0") + " sourceIndex=" + std::to_string(cue.sourceIndex));
    if (isCueActive() && index == cue.sourceIndex) {
        ofConsole("  -> same index, clearing");
        clearCue();
        return true;
    }
    ofConsole("  -> calling setCueByIndex");
    return setCueByIndex(index);
}

// Zoom applies before pan, so the pan is in screen pixels: gx 100 at zoom 2 with pan 30 gives 230.
glm::vec2 RKboxgroup::graphToScreen(float gx, float gy) const { return {gx * viewZoom + viewPan.x, gy * viewZoom + viewPan.y}; }
