#pragma once
// The exposed inputs of a group and of every group nested in it, as the cue
// keeps them while it rebuilds its drafts.

#include <string>
#include <vector>

#include "composition/RKbox_preset.h"

struct PresetExposedInputSnapshot {
    // nombre of each nested preset from the top one down.
    std::vector<std::string> namePath;
    std::vector<ExposedInput> exposedInputs;
};

// Appends a snapshot of the preset under `namePath` and, depth first, of every
// nested preset box with the path extended by its name. Nothing for null.
void collectExposedInputSnapshots(const RKbox_preset* preset, const std::vector<std::string>& namePath,
                                  std::vector<PresetExposedInputSnapshot>& output);
