// Stand-ins for the canvas entry points that the application's key and mouse
// routing calls but whose own work comes later: the paint editor. Each does
// nothing and says so once in the log; the work that builds one replaces its
// body here.
#include <algorithm>
#include <set>
#include <string>

#include "graph/RKboxgroup.h"
#include "platform/log.h"

namespace {

// One notice per operation and process, so that repeated keys and clicks do
// not flood the console.
void noticeNotBuilt(const std::string& operation) {
    static std::set<std::string> told;
    if (!told.insert(operation).second) return;
    ofLogNotice("RKboxgroup") << operation << " does nothing yet in this build";
}

}  // namespace

// ---- Paint editor ----

bool RKboxgroup::isPaintEditorOpen() const { return false; }
void RKboxgroup::togglePaintEditor() { noticeNotBuilt("the paint editor"); }
bool RKboxgroup::isPaintHelpShown() const { return false; }
void RKboxgroup::closeInnermostPaintPart() {}
void RKboxgroup::hidePaintHelp() {}
ofRectangle RKboxgroup::paintEditorBounds() const { return ofRectangle(); }
ofRectangle RKboxgroup::paintHelpRect() const { return ofRectangle(); }
bool RKboxgroup::isPaintTextEntryActive() const { return false; }
bool RKboxgroup::paintUndoRedo(bool) { return false; }
bool RKboxgroup::paintClipboardCommand(char) { return false; }
bool RKboxgroup::paintLayerCommand(char) { return false; }
bool RKboxgroup::selectAllPaintStrokes() { return false; }
bool RKboxgroup::exportPaint(int) { return false; }
bool RKboxgroup::paintEditorMousePressed(int) { return false; }
bool RKboxgroup::paintEditorMouseDragged(int) { return false; }
bool RKboxgroup::paintEditorMouseReleased(int) { return false; }

void RKboxgroup::setPenPoint(float x, float y, bool active) {
    penPoint = {x, y};
    penActive = active;
}

void RKboxgroup::setPenPressure(float pressure) { penPressure = pressure > 0.0f ? std::clamp(pressure, 0.05f, 1.0f) : 1.0f; }
