#pragma once
// Small pure functions behind the diagnostic readouts: the memory estimate of
// the box framebuffers, a byte count as text, and the balanced split of the
// DEBUG ADVANCED panel's sections into two columns. No state, no GL.

#include <cstdint>
#include <string>
#include <vector>

// Bytes of `count` RGBA8 targets of width x height; 0 when any of the three
// is 0 or less. Multiplied out in 64 bits.
int64_t estimateTargetBytes(int32_t width, int32_t height, int32_t count);

// "512 B", "1.5 KB", "94.9 MB", "2048.0 GB": divides by 1024 while the value
// is at least 1024, up to GB (there is no larger unit).
std::string formatByteSize(uint64_t bytes);

// How many of the sections (heights in display order) go into the left
// column so that the two columns differ least; ties keep the earlier split.
// Always at least 1. A height that is not finite or below 0 counts as 0, so a
// bad measurement cannot poison the comparison.
int32_t splitSectionsInTwoColumns(const std::vector<float>& heights);
