/*
 * Keeps edits in a deque split by a cursor: entries below it are applied, the rest can be redone.
 * A push either folds into the newest entry or drops the redo tail, appends and evicts. Undo and
 * redo hand one entry to the target and move the cursor once it reports success. Entries leave
 * through discard, which keeps heldBoxes in step with the deque.
 */
#include "composition/GraphHistory.h"

#include <algorithm>

void GraphHistory::push(GraphHistoryEntry&& entry) {
    if (tryMerge(entry)) return;
    dropRedoTail();
    // Counted before the move, which empties the entry's lists.
    heldBoxes += entry.heldBoxCount();
    entries.push_back(std::move(entry));
    ++cursor;
    evictOldest();
}

bool GraphHistory::tryMerge(const GraphHistoryEntry& entry) {
    if (entry.kind != GraphEditKind::ParameterValue) return false;
    if (cursor == 0 || cursor != entries.size()) return false;
    GraphHistoryEntry& newest = entries.back();
    if (newest.kind != GraphEditKind::ParameterValue || newest.draft != entry.draft ||
        newest.context != entry.context || newest.boxUid != entry.boxUid || newest.paramIndex != entry.paramIndex) {
        return false;
    }
    // Unsigned on purpose: a clock that went backwards gives a huge gap, not a merge.
    if (entry.timeMs - newest.timeMs > kMergeWindowMs) return false;
    // paramBefore stays, so one undo returns to the value before the first merged edit. The time
    // moves along: edits at 0, 500 and 1000 ms become one step.
    newest.paramAfter = entry.paramAfter;
    newest.timeMs = entry.timeMs;
    return true;
}

bool GraphHistory::undo() {
    if (cursor == 0 || !target) return false;
    if (!target->undoGraphEntry(entries[cursor - 1])) return false;
    --cursor;
    return true;
}

bool GraphHistory::redo() {
    if (cursor >= entries.size() || !target) return false;
    if (!target->redoGraphEntry(entries[cursor])) return false;
    ++cursor;
    return true;
}

bool GraphHistory::skipUndo() {
    if (cursor == 0) return false;
    --cursor;
    return true;
}

bool GraphHistory::skipRedo() {
    if (cursor >= entries.size()) return false;
    ++cursor;
    return true;
}

void GraphHistory::discard(GraphHistoryEntry& entry, bool applied) {
    if (target) target->discardGraphEntry(entry, applied);
    // The min keeps the unsigned sum from wrapping below zero.
    heldBoxes -= std::min(heldBoxes, entry.heldBoxCount());
}

void GraphHistory::dropRedoTail() {
    while (cursor < entries.size()) {
        discard(entries.back(), false);
        entries.pop_back();
    }
}

void GraphHistory::evictOldest() {
    while (!entries.empty() && (entries.size() > kMaxEntries || heldBoxes > kMaxHeldBoxes)) {
        discard(entries.front(), cursor > 0);
        entries.pop_front();
        if (cursor > 0) --cursor;
    }
}

void GraphHistory::clear() {
    for (size_t i = 0; i < entries.size(); ++i) discard(entries[i], i < cursor);
    entries.clear();
    cursor = 0;
    heldBoxes = 0;
}
