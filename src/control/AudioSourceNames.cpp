/*
 * Turns source, division and channel-mode numbers into display text. No integer is rejected: an
 * unknown source or mode gets a fallback word, while a division index is clamped to the nearest
 * entry.
 */
#include "control/AudioSourceNames.h"

#include <algorithm>
#include <array>

#include "control/AudioAnalysis.h"

namespace {

// Indexed by the AudioSource value, so the order here must follow the enum.
constexpr std::array<const char*, kAudioSourceCount> kSourceNames = {
    "Low",          "Mid",          "High",       "Kick",          "Snare",         "Low bass",    "High mid",
    "Level",        "Kick trigger", "Kick envelope", "Kick logic", "Snare trigger", "Snare envelope", "Snare logic"};

constexpr std::array<const char*, kAudioDivisionCount> kDivisionNames = {"1", "2", "4", "8", "16"};

}  // namespace

std::string audioSourceName(int source) {
    return source >= 0 && source < kAudioSourceCount ? kSourceNames[size_t(source)] : "Unknown";
}

bool audioSourceUsesDivision(int source) {
    // Holds only while the trigger, envelope and logic enumerators stay contiguous.
    return source >= int(AudioSource::KickTrigger) && source <= int(AudioSource::SnareLogic);
}

std::string audioDivisionName(int division) {
    // An index of -1 gives "1" and 9 gives "16".
    return kDivisionNames[size_t(std::clamp(division, 0, kAudioDivisionCount - 1))];
}

std::string audioChannelModeName(int mode) {
    switch (mode) {
        case 1: return "LEFT";
        case 2: return "RIGHT";
        default: return "MIX";
    }
}
