#pragma once
// The undo history of the node graph: an ordered list of entries with a
// cursor, parameter edits merged into one step while they come quickly, the
// redo tail dropped by any new edit, and limits on how many entries and how
// many held boxes it keeps. The history stores and orders entries; its target
// (the canvas) applies and discards them.
//
// Main thread only.

#include <cstdint>
#include <deque>

#include "composition/GraphHistoryEntry.h"

// What a history applies its entries through.
class RKGraphHistoryTarget {
public:
    virtual ~RKGraphHistoryTarget() = default;
    // Applies the entry's after-state; false when it cannot be applied.
    virtual bool redoGraphEntry(GraphHistoryEntry& entry) = 0;
    // Applies the entry's before-state; false when it cannot be applied.
    virtual bool undoGraphEntry(GraphHistoryEntry& entry) = 0;
    // The entry leaves the history; `applied` says whether its after-state is
    // the one in force. The target frees the boxes the entry holds.
    virtual void discardGraphEntry(GraphHistoryEntry& entry, bool applied) = 0;
};

class GraphHistory {
public:
    // The 101st entry evicts the oldest.
    static constexpr uint64_t kMaxEntries = 100;
    // More held boxes than this evict the oldest entries.
    static constexpr uint64_t kMaxHeldBoxes = 12;
    // Parameter edits of one parameter at most this far apart (ms) merge.
    static constexpr uint64_t kMergeWindowMs = 600;

    GraphHistory() = default;
    GraphHistory(const GraphHistory&) = delete;
    GraphHistory& operator=(const GraphHistory&) = delete;
    // Entries still here are destroyed with the boxes they hold; nothing is
    // asked of the target, which may be gone.
    ~GraphHistory() = default;

    // Adds a stamped entry: a ParameterValue entry for the same parameter of
    // the same box, draft flag and context as the newest entry, with no redo
    // tail and at most kMergeWindowMs after it, only moves the newest entry's
    // after-state and time; any other entry drops the redo tail, is appended
    // and applied (the cursor passes it), and the limits are enforced.
    void push(GraphHistoryEntry&& entry);
    // One step back or forward through the target; the cursor moves only when
    // the target applied the entry. False when nothing moved.
    bool undo();
    bool redo();

    // Moves the cursor over one entry without applying it (an entry that can
    // no longer be applied), so the entries beyond it stay reachable. False
    // when there is none.
    bool skipUndo();
    bool skipRedo();

    bool canUndo() const { return cursor > 0; }
    bool canRedo() const { return cursor < entries.size(); }
    // Discards the entries at and after the cursor, newest first.
    void dropRedoTail();
    // While there are more than kMaxEntries entries or more than kMaxHeldBoxes
    // held boxes, discards the oldest entry.
    void evictOldest();
    // Discards every entry (applied when below the cursor) and empties the history.
    void clear();

    // Applies the entries; null until the canvas sets itself up.
    RKGraphHistoryTarget* target = nullptr;
    // Oldest first.
    std::deque<GraphHistoryEntry> entries;
    // How many entries from the front are applied; the others form the redo tail.
    uint64_t cursor = 0;
    // Sum of heldBoxCount over all entries, applied or not.
    uint64_t heldBoxes = 0;

private:
    bool tryMerge(const GraphHistoryEntry& entry);
    void discard(GraphHistoryEntry& entry, bool applied);
};
