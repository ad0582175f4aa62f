#pragma once
// What the inspector asks of boxes whose own work is not in this build yet:
// the media state of picture, movie and paint boxes and the exposed inputs of
// a group. Each answer is the least the inspector needs; the owners replace
// these with their own interfaces.

#include <string>

class RKbox;
class RKbox_preset;

// The media of a box with a media transport: whether it has a timeline
// (movies and paint), whether it is ready to play, whether it has a fit mode
// (pictures and movies).
bool mediaHasTimeline(const RKbox& box);
bool mediaIsReady(const RKbox& box);
bool mediaHasFitMode(const RKbox& box);

// Whether the preset exposes input `sampler` of its inner box `boxName`.
bool presetHasExposedInput(const RKbox_preset& preset, const std::string& boxName, const std::string& sampler);
// "inner box.sampler" behind an exposed input name; empty when there is none.
std::string presetExposedInputTarget(const RKbox_preset& preset, const std::string& exposedName);
