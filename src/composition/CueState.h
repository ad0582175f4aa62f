#pragma once
// The state of a cue: while one is open every root box has a draft copy that
// takes the performer's edits, and the marks left on the drafts say what an
// apply copies back onto the live boxes. The canvas holds one CueState and
// alone opens, edits and closes it.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "composition/RKbox_preset.h"
#include "editor/InputsPanel.h"
#include "graph/BoxParameterList.h"
#include "media/MediaTransport.h"

class RKbox;

// Values of CueState::mode (1 is not used).
enum class CueMode : int32_t { None = 0, Drafts = 2 };

// Bits of a draft's change set.
namespace CueChange {
inline constexpr int32_t Params = 0x1;
inline constexpr int32_t Pause = 0x2;
inline constexpr int32_t Links = 0x4;
inline constexpr int32_t Delete = 0x10;
inline constexpr int32_t Active = 0x20;
inline constexpr int32_t GroupActive = 0x40;
}  // namespace CueChange

struct CueState {
    CueMode mode = CueMode::None;
    // Root index the cue was opened on; -1 when closed.
    int32_t sourceIndex = -1;
    // One draft per non-null root box, in root order. Owned: whoever closes the
    // cue clears and deletes them (RKboxgroup::clearCueDrafts); they are in no box list.
    std::vector<RKbox*> drafts;
    // Parallel to drafts: the root index of the live box each draft copies.
    std::vector<int32_t> draftLiveIndex;
    // Root indices that carry changes, in the order of their first change, each once.
    std::vector<int32_t> changedIndices;
    // Parallel to drafts: the CueChange bits of each draft.
    std::vector<int32_t> changeFlags;
    // Parallel to drafts: parameters, on/off and bypass as they were when the cue opened.
    std::vector<BoxParameterList> savedParams;
    std::vector<bool> savedOnoff;
    std::vector<bool> savedBypass;
    // Not owned: the draft of the source box; the draft of the target box, or
    // the live box itself when that box has no draft. Null when closed.
    RKbox* sourceDraft = nullptr;
    RKbox* activeDraft = nullptr;
    int32_t activeDraftIndex = -1;
    // Root index that becomes the active render on apply; -1 when closed.
    int32_t targetIndex = -1;
    // Uids of the root boxes added while this cue is open, in the order they
    // came. They are live boxes with drafts like any other; taking one back
    // removes it. Kept by uid because root indices shift under them.
    std::vector<std::string> newBoxUids;
};

// One inner link of a preset draft, found again by names after the drafts are
// made anew: `path` names the nested presets to walk through from the draft
// (empty = its own children), `readerName` the inner box, `inputName` its
// input, `sourceName` the inner box feeding it (empty when not linked).
struct NestedLinkSnapshot {
    std::vector<std::string> path;
    std::string readerName;
    std::string inputName;
    std::string sourceName;
    bool linked = false;
};

// Parameters and toggles of one inner box of a preset draft, found again
// by `path` (as above) and its nombre.
struct NestedBoxSnapshot {
    std::vector<std::string> path;
    std::string name;
    BoxParameterList params;
    bool onoff = false;
    bool bypass = false;
};

// What a marked draft carried before the drafts were made anew, to be put
// back on the new draft of the box found by `name`.
struct CueDraftState {
    // Root index and nombre of the live box the draft copied.
    int32_t liveIndex = -1;
    std::string name;
    BoxParameterList params;
    bool onoff = false;
    bool bypass = false;
    // Per draft input: the nombre of the box feeding it ("" when unlinked), and whether it is linked.
    std::vector<std::string> inputSources;
    std::vector<bool> inputLinked;
    // A preset draft: its own active index, then those of its nested presets,
    // depth first in child order; its inner links at every depth; its exposed
    // inputs and those of its nested presets.
    std::vector<int32_t> nestedActive;
    std::vector<NestedLinkSnapshot> nestedLinks;
    std::vector<PresetExposedInputSnapshot> exposedInputSnapshots;
    // A preset draft: the parameters and toggles of its inner boxes at every depth.
    std::vector<NestedBoxSnapshot> nestedBoxes;
    // The draft's CueChange bits.
    int32_t flags = 0;
    // The draft has media state (a paint draft), and a copy of it.
    bool hasMedia = false;
    MediaTransport media;
};
