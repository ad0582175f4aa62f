#pragma once
// What the canvas remembers between a press and the release that ends it, so
// that one gesture (a drag, a slider pull, a toggle click) becomes one undo
// step. Each list is emptied when its gesture begins and taken when it ends.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "composition/GraphHistoryEntry.h"

class BoxParameter;

// A box centre at the press.
struct MoveGestureRecord {
    std::string uid;
    float x = 0.0f;
    float y = 0.0f;
};

// A box's toggles at the press.
struct StateGestureRecord {
    std::string uid;
    bool onoff = false;
    bool bypass = false;
    // The toggles were a cue draft's.
    bool draft = false;
};

// A parameter behind an inspector widget at the press.
struct ParamGestureRecord {
    // Not owned, and only compared, never read: the box is found again by uid
    // at the release, since the parameter may be gone by then.
    const BoxParameter* parameter = nullptr;
    // The box owning it.
    std::string uid;
    int32_t paramIndex = -1;
    ParamSnapshot snapshot;
};
