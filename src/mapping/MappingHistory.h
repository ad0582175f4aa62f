#pragma once
// A shader box's own undo history of its mapping, apart from the graph's: each
// entry is the whole mapping plus the box's corner parameters, so it serves
// the advanced editor and the corner panel alike. The canvas turns each
// press-to-release in the mapping panel into at most one entry
// (RKbox_shader::recordMappingEdit); the box steps the history with
// undoMappingEdit and redoMappingEdit.
//
// Main thread only.

#include "mapping/MappingState.h"

class RKbox_shader;

// The box's mapping (the defaults for a box without advanced mapping) and the
// value of each corner parameter it has, in the order of kCornerParamNames.
MappingSnapshot captureMappingSnapshot(RKbox_shader& box);
// Puts the snapshot's mapping back and sets each corner parameter found by
// its name (value and interpolation value, clamped to its active range);
// marks every mask dirty.
void restoreMappingSnapshot(RKbox_shader& box, const MappingSnapshot& snapshot);
