// Stand-ins for the MIDI KEYMAP screen's drawing, input and layout, which the
// application already routes here. Until the screen is built it draws nothing,
// takes no event and has no rectangles; the keymap itself (learning, the
// conflict state, map mode) is real and reached through its own operations.
#include "control/RKMidiKeymap.h"

void RKMidiKeymap::draw() {}
bool RKMidiKeymap::mousePressed(float, float, int) { return false; }
void RKMidiKeymap::mouseDragged(float, float, int) {}
void RKMidiKeymap::mouseReleased(float, float, int) { screen.scrollbarDragging = false; }
bool RKMidiKeymap::mouseScrolled(float, float, float, float) { return false; }
bool RKMidiKeymap::keyPressed(int) { return false; }
ofRectangle RKMidiKeymap::openDropdownRect() const { return ofRectangle(); }
ofRectangle RKMidiKeymap::conflictDialogRect() const { return ofRectangle(); }
