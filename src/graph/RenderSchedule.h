#pragma once
// Which boxes of a list render into their framebuffers this frame. The boxes a
// picture needs, and every box upstream of them through connected input
// ports, render every frame; every other box renders every fourth frame, at a
// phase given by its index, so that about a quarter of them render in any one
// frame. The canvas schedules its root list with it, a preset box its inner
// list.
//
// Main thread only.

#include <cstdint>
#include <vector>

class RKbox;

// Writes renderThisFrame of every box of `boxes`: true for the boxes of
// `needed` (indices; outside the list, repeated or empty entries are
// harmless) and everything upstream of them (the walk stops on cycles), and
// for every box i with (i + frame) mod 4 = 0; true for all of them when
// `forceFullRate` is set.
void scheduleBoxRenders(const std::vector<RKbox*>& boxes, const std::vector<int32_t>& needed, uint64_t frame,
                        bool forceFullRate);

// The profiler's moving average: the first sample is taken as it is (while
// the average is not above 0), then the average moves 0.08 of the way to each
// new sample.
void addProfileAverage(float& average, float sample);
// The profiler's peak: max(peak x 0.995, sample).
void addProfilePeak(float& peak, float sample);
