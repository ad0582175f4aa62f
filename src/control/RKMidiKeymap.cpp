#include "control/RKMidiKeymap.h"

#include <utility>

void RKMidiKeymap::setup(RKboxgroup* canvas, std::function<void()> tapTempo) {
    canvas_ = canvas;
    tapTempo_ = std::move(tapTempo);
}

void RKMidiKeymap::loadKeymap(const std::string&) {}

void RKMidiKeymap::update() {}

void RKMidiKeymap::closeInputs() {}

bool RKMidiKeymap::takeScreenRequest() {
    const bool r = screenRequest_;
    screenRequest_ = false;
    return r;
}

bool RKMidiKeymap::keyPressed(int) { return false; }

void RKMidiKeymap::drawMapOverlay() {}

void RKMidiKeymap::drawScreen() {}
