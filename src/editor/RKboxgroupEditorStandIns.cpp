// Stand-ins for what the node editor calls in work not built yet: the paint
// panels. Each keeps the behaviour the editor needs now and is replaced, with
// this file, when the real one lands.
#include "graph/RKboxgroup.h"

// ---- Paint panels (stand-in) ----

void RKboxgroup::drawPaintEditor() {}
bool RKboxgroup::isEditingPaintBox() const { return false; }
bool RKboxgroup::paintEditorScrolled(float x, float y, float step) {
    (void)x;
    (void)y;
    (void)step;
    return false;
}
void RKboxgroup::paintEditorKey(int key) { (void)key; }
