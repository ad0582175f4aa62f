#pragma once
// Display names of the audio sources and beat divisions a parameter can follow.

#include <string>

// "Low", "Mid", ... "Snare logic" for the AudioSource values 0..13; "Unknown" otherwise.
std::string audioSourceName(int source);
// The trigger, envelope and logic sources (8..13) read a beat division.
bool audioSourceUsesDivision(int source);
// "1", "2", "4", "8", "16" for the division index clamped to 0..4.
std::string audioDivisionName(int division);
// "LEFT" for 1, "RIGHT" for 2, "MIX" for anything else.
std::string audioChannelModeName(int mode);
