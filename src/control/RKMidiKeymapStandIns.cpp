// Stand-ins for the MIDI screen's own input handling and its overlays: the
// application routes clicks, drags, the wheel and Escape here already. With no
// MIDI screen built there is nothing open and nothing takes an event.
#include "control/RKMidiKeymap.h"

bool RKMidiKeymap::mousePressed(float, float, int) { return false; }
void RKMidiKeymap::mouseDragged(float, float, int) {}
void RKMidiKeymap::mouseReleased(float, float, int) {}
bool RKMidiKeymap::mouseScrolled(float, float, float, float) { return false; }
bool RKMidiKeymap::handleMapModeClick(float, float, int) { return false; }
bool RKMidiKeymap::isDropdownOpen() const { return false; }
ofRectangle RKMidiKeymap::openDropdownRect() const { return ofRectangle(); }
void RKMidiKeymap::closeDropdowns() {}
bool RKMidiKeymap::isConflictDialogOpen() const { return false; }
ofRectangle RKMidiKeymap::conflictDialogRect() const { return ofRectangle(); }
void RKMidiKeymap::cancelLearn() {}
