// Stand-ins for what the node editor calls in work not built yet: the edit
// history's gestures and recorders, the inspector's command buttons, and the cue, mapping and paint panels.
// Each keeps the behaviour the editor needs now (a deletion without history
// destroys its boxes at once, a double click still switches the active render)
// and is replaced, with this file, when the real one lands.
#include "composition/RemovedBoxRecord.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

// ---- Edit history (stand-in) ----

void RKboxgroup::beginMoveGesture() {}
void RKboxgroup::beginParamGesture() {}
void RKboxgroup::beginStateGesture() {}
void RKboxgroup::commitMoveGesture() {}
void RKboxgroup::commitParamGesture() {}
void RKboxgroup::commitStateGesture() {}

void RKboxgroup::setActiveRenderRecorded(int32_t index) { setActiveRender(index, false); }

std::string RKboxgroup::inputSourceUid(const RKbox* box, int32_t input) const {
    if (!box || input < 0 || input >= box->getInletCount()) return std::string();
    const RKFbohandler& port = box->inlets[size_t(input)];
    if (!port.connected || !port.sourceFbo) return std::string();
    std::string uid;
    forEachBoxInTree(boxes, [&](RKbox* candidate, const std::string&) {
        if (uid.empty() && candidate->outputFbo == port.sourceFbo) uid = candidate->uid;
    });
    return uid;
}

void RKboxgroup::recordInputLinkChange(RKbox* box, int32_t input, const std::string& previousSourceUid) {
    (void)box;
    (void)input;
    (void)previousSourceUid;
}

// Without a history nothing can bring the boxes back: they are destroyed now.
void RKboxgroup::pushDeleteBoxesEntry(std::vector<RemovedBoxRecord>& records) {
    for (RemovedBoxRecord& record : records) destroyDetachedBox(record);
    records.clear();
}

// Cues cannot be opened by this build, so there is never a cued box to delete.
void RKboxgroup::deleteBoxInCue(int32_t index) { (void)index; }

// ---- Inspector command buttons (stand-in) ----

bool RKboxgroup::inspectorButtonsPressed() { return false; }

// ---- Cue, mapping and paint panels (stand-in) ----

void RKboxgroup::drawCuePanel() {}
void RKboxgroup::drawMappingPanel() {}
void RKboxgroup::drawPaintEditor() {}
bool RKboxgroup::isEditingPaintBox() const { return false; }
bool RKboxgroup::paintEditorScrolled(float x, float y, float step) {
    (void)x;
    (void)y;
    (void)step;
    return false;
}
void RKboxgroup::paintEditorKey(int key) { (void)key; }
bool RKboxgroup::zoomMappingView(float step) {
    (void)step;
    return false;
}
