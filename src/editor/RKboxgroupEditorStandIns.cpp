// Stand-ins for what the node editor calls in work not built yet: deleting
// a cued box, and the cue, mapping and paint panels. Each keeps the behaviour
// the editor needs now and is replaced, with this file, when the real one lands.
#include "graph/RKboxgroup.h"

// ---- Cue (stand-in) ----

// Cues cannot be opened by this build, so there is never a cued box to delete.
void RKboxgroup::deleteBoxInCue(int32_t index) { (void)index; }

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
