#pragma once
// Time texts of the media transport's IN and OUT fields, and a small list
// helper. Pure functions; no GL.

#include <cstdint>
#include <string>
#include <vector>

// "mm:ss.mmm", or "hh:mm:ss.mmm" from one hour on; negative seconds read as 0.
std::string formatMediaTime(double seconds);
// A frame number ("45f") or a time ("90", "1:30", "0:01:30") as a position
// 0..1 of a clip of `duration` seconds and `frameCount` frames (not clamped).
// False, with `position` untouched, for a text that reads as neither.
bool parseMediaTime(const std::string& text, double duration, int64_t frameCount, double& position);
// `target` becomes the values of `source` in their order with repeats dropped.
void assignUniqueIndices(std::vector<int32_t>& target, const std::vector<int32_t>& source);
// Merge of a selection: `result` becomes `base`, then each value of `hits` it does not
// hold yet is appended in order. Repeats already in `base` stay. Any argument may alias.
void assignUniqueIndices(std::vector<int32_t>& result, const std::vector<int32_t>& base,
                         const std::vector<int32_t>& hits);
