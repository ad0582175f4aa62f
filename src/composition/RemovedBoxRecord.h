#pragma once
// A box taken out of a box list, with what undoing the removal needs to put it
// back: its position, the inputs of other boxes that read it, and the exposed
// inputs of its parent group that named it. While a record holds a box it
// owns it (the box is in no list); whoever drops the record destroys the box
// (destroyDetachedBox).

#include <cstdint>
#include <string>
#include <vector>

#include "composition/RKbox_preset.h"

class RKbox;

// An input of another box that read the removed box.
struct ReaderLink {
    std::string readerUid;
    int32_t inputIndex = -1;
};

struct RemovedBoxRecord {
    // Owned while set; null once the box went back or was destroyed.
    RKbox* box = nullptr;
    std::string uid;
    // Position in the list the box left.
    int32_t index = -1;
    std::vector<ReaderLink> readers;
    std::vector<ExposedInput> exposedInputs;
};

// Clears and deletes the record's box and empties the pointer.
void destroyDetachedBox(RemovedBoxRecord& record);
