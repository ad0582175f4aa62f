#pragma once
// One undoable edit of the node graph and the records it is made of.
//
// Boxes that stay in the graph are named by uid, never by pointer, so an entry
// cannot dangle when boxes come and go. Only boxes taken out of the graph (a
// deleted box, the preset box of a dissolved group) are held, and then through
// a HeldBox: the entry is their single owner while they are out, and hands
// them back to a box list by release() when they return. A box is therefore
// either in exactly one list or in exactly one record, never both.
//
// Entries are move-only.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "composition/RKbox_preset.h"

class BoxParameter;
class RKbox;

// Kinds of entries; the values are fixed.
enum class GraphEditKind : int32_t {
    MoveBoxes = 0,
    ParameterValue = 1,
    RelinkInput = 2,
    SwapInputs = 3,
    // On/off and bypass of one box.
    BypassState = 4,
    ActiveRender = 5,
    DeleteBoxes = 6,
    // A grouping, or with GraphHistoryEntry::ungroup an ungrouping.
    GroupBoxes = 7,
};

// Deletes a box the way the graph does: clear() first (it drops the links of
// other boxes to it and its own), then delete.
struct BoxDisposer {
    void operator()(RKbox* box) const;
};
// A box that is out of the graph; its holder owns it.
using HeldBox = std::unique_ptr<RKbox, BoxDisposer>;
using HeldPreset = std::unique_ptr<RKbox_preset, BoxDisposer>;

// The saved state of one BoxParameter; all zero for a missing parameter.
struct ParamSnapshot {
    float value = 0.0f;
    float floatLerpValue = 0.0f;
    bool boolValue = false;
    int32_t movtype = 0;
    int32_t lastmovtype = 0;
    int32_t bpmrate = 0;
    float speed = 0.0f;
    // The custom range.
    float min = 0.0f;
    float max = 0.0f;
    bool rangeenabled = false;
    bool randomlocked = false;
    float defaultvalue = 0.0f;
    bool defaultbool = false;

    // Whether b is a change of a: any field but value and floatLerpValue
    // differs (floats exactly; NaN differs from everything); else, unless both
    // are animated (movtype not 0, so the value moves by itself), the value differs.
    static bool differs(const ParamSnapshot& a, const ParamSnapshot& b);
};

// [all zero for null]
ParamSnapshot captureParamSnapshot(const BoxParameter* parameter);
// Writes the thirteen fields straight into parameter `index` of the box, not
// clamped. Nothing for a null box or an index outside its parameter list.
void restoreParamSnapshot(RKbox* box, int32_t index, const ParamSnapshot& snapshot);

// A box centre in graph coordinates before and after a move.
struct BoxMoveRecord {
    std::string uid;
    float xBefore = 0.0f;
    float yBefore = 0.0f;
    float xAfter = 0.0f;
    float yAfter = 0.0f;
};

// An input of another box that read a box taken out of the graph.
struct ReaderLink {
    std::string readerUid;
    int32_t inputIndex = -1;
};

// A box taken out of its list.
struct RemovedBoxRecord {
    // The box while it is out of the graph; null while it is in the graph.
    HeldBox box;
    std::string uid;
    // Its position in its list when it was taken out.
    int32_t index = -1;
    // Inputs of other boxes of the same list that read it.
    std::vector<ReaderLink> readers;
    // The exposed inputs of the enclosing preset that named it.
    std::vector<ExposedInput> exposedInputs;
    // Parallel to exposedInputs: the uid of the box outside the preset that
    // fed that inlet (empty when none), so that putting the box back also
    // links the inlet again.
    std::vector<std::string> exposedInputSources;
    // Parallel to exposedInputs: where each stood among the preset's exposed
    // inputs, so the inlets come back in their order.
    std::vector<int32_t> exposedInputPositions;
    // A group member renamed when it left the group because its name was
    // taken outside: its name inside the group and the one it took outside
    // (both empty when it kept its name). Rebuilding the group gives the old
    // name back and dissolving it again the new one.
    std::string nameInGroup;
    std::string nameOutside;
};

// One group made or dissolved.
struct GroupSnapshot {
    // The preset box while it is out of the graph (a grouping undone, an
    // ungrouping in force); null while the group is in the graph.
    HeldPreset preset;
    std::string uid;
    // Position of the preset box in its list.
    int32_t index = -1;
    // One per inner box: its uid, its position in the list outside the group and
    // the inputs of outside boxes that read it (`box` is not used).
    std::vector<RemovedBoxRecord> members;
};

struct GraphHistoryEntry {
    GraphHistoryEntry() = default;
    GraphHistoryEntry(GraphHistoryEntry&&) = default;
    GraphHistoryEntry& operator=(GraphHistoryEntry&&) = default;
    GraphHistoryEntry(const GraphHistoryEntry&) = delete;
    GraphHistoryEntry& operator=(const GraphHistoryEntry&) = delete;

    GraphEditKind kind = GraphEditKind::MoveBoxes;
    // Uid of the preset shown in group view when the edit was made; empty at
    // the root and for draft entries.
    std::string context;
    // Made while the cue was in draft mode: the entry acts on the cue drafts.
    bool draft = false;
    // ofGetElapsedTimeMillis when pushed or last merged.
    uint64_t timeMs = 0;
    std::vector<BoxMoveRecord> moves;
    // The box of kinds 1 to 4.
    std::string boxUid;
    int32_t paramIndex = -1;
    ParamSnapshot paramBefore;
    ParamSnapshot paramAfter;
    // RelinkInput: the input; SwapInputs: the first input.
    int32_t inputIndex = -1;
    // Uid of the box feeding the input; empty = not linked.
    std::string sourceUidBefore;
    std::string sourceUidAfter;
    int32_t secondInputIndex = -1;
    bool onoffBefore = false;
    bool onoffAfter = false;
    bool bypassBefore = false;
    bool bypassAfter = false;
    // ActiveRender: the box at the view's active index before and after (empty
    // when the index named none). DeleteBoxes and GroupBoxes use the uids too,
    // when set: undo makes the "before" box the view's active render again and
    // redo the "after" box, so a structural step never leaves another box active.
    std::string activeUidBefore;
    std::string activeUidAfter;
    int32_t activeIndexBefore = -1;
    int32_t activeIndexAfter = -1;
    // DeleteBoxes, in ascending list position.
    std::vector<RemovedBoxRecord> removedBoxes;
    // DeleteBoxes in a group: the deletion took the group's last child and so
    // switched the group off; undo switches it on again.
    bool groupSwitchedOff = false;
    // GroupBoxes.
    std::vector<GroupSnapshot> groups;
    bool ungroup = false;

    // Boxes the entry counts against the history's limit: its removed boxes
    // (DeleteBoxes) or its groups (GroupBoxes); 0 for the other kinds.
    uint64_t heldBoxCount() const;
};

// The first box of the list carrying the uid [null for an empty uid or none].
RKbox* findBoxByUidInList(const std::vector<RKbox*>& list, const std::string& uid);
// Exchanges source framebuffer, source name and linked flag of inputs a and b.
// False unless both are inputs of the box and differ.
bool swapInputLinks(RKbox& box, int32_t a, int32_t b);
// Frees the box a record holds (cleared, then deleted) where a taken-out box
// is not kept; the record holds nothing afterwards.
void destroyDetachedBox(RemovedBoxRecord& record);
