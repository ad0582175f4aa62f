// Stand-ins for the application's entry points that belong to screens built
// later (the DEBUG ADVANCED panel). The keyboard and mouse routing already
// calls them; each does the least its callers rely on. Their own work
// replaces these bodies.

#include "app/ofApp.h"
#include "editor/UiHelpers.h"

void ofApp::drawSourcesMemoryPanel() {
    ofPushStyle();
    ofSetColor(255);
    float y = 80.0f;
    uiFont.drawString("DEBUG ADVANCED", 30.0f, y);
    for (const std::string& row : drawProfileLines()) {
        y += 20.0f;
        uiFont.drawString(row, 30.0f, y);
    }
    ofPopStyle();
}
