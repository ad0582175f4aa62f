#pragma once
// Movie fixtures made at test time with the ffmpeg command-line tool, run with
// an argument vector (no shell).

#include <filesystem>
#include <string>
#include <vector>

namespace morvane::test {

// Runs ffmpeg with the arguments; true when it exited with status 0.
bool runFfmpeg(const std::vector<std::string>& arguments);

// A 64 x 48 clip at 10 frames a second: one second of red, then one second of
// blue (20 frames, a key frame every 5), MPEG-4 in an MP4 container.
std::filesystem::path makeRedBlueClip(const std::filesystem::path& folder, const std::string& name = "rb.mp4");

// Frequency and peak level of the tone in makeToneClip.
constexpr double kToneHz = 440.0;
constexpr double kTonePeak = 0.5;

// A 64 x 48 red clip of 4 seconds at 10 frames a second with a stereo sine
// tone (kToneHz, peak kTonePeak) sampled at 44.1 kHz, so that playing it at
// 48 kHz resamples it; MPEG-4 and AAC in an MP4 container.
std::filesystem::path makeToneClip(const std::filesystem::path& folder, const std::string& name = "tone.mp4");

}  // namespace morvane::test
