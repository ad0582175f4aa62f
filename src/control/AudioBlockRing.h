#pragma once
// The hand-over of captured sound from the audio thread to the main thread: a
// lock-free single-producer, single-consumer ring of fixed-size mono blocks,
// and the capture step that mixes one interleaved buffer into it.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

inline constexpr size_t kAudioBlockFrames = 512;
inline constexpr uint32_t kAudioRingSlots = 64;

// How a multi-channel input becomes mono. Stored in settings as its number.
enum class AudioChannelMode : int32_t { Mix = 0, Left = 1, Right = 2 };

struct AudioBlock {
    std::array<float, kAudioBlockFrames> samples{};
    uint64_t count = 0;  // frames used, 1..512
};

class AudioBlockRing {
public:
    // Producer (audio thread): copies `count` samples (1..512) into the next
    // slot. False, and nothing written, while all 64 slots are unread.
    bool tryPush(const float* samples, size_t count);
    // Consumer (main thread): copies the oldest unread block out. False when
    // none is queued.
    bool tryPop(AudioBlock& out);
    // Consumer: drops every queued block.
    void clear();
    // Blocks written and not yet read (0..64).
    uint32_t queued() const;

private:
    std::array<AudioBlock, kAudioRingSlots> slots_{};
    // Free-running counts compared by difference; slot i holds block n when
    // n mod 64 = i. Each has one writer: the producer the first, the consumer
    // the second.
    std::atomic<uint32_t> writeCount_{0};
    std::atomic<uint32_t> readCount_{0};
};

// One sample of an interleaved frame as mono, times `gain`: 0 for a null frame
// or no channels; Left (or a single channel) takes the first channel, Right
// the second (the only one on a mono input), Mix the average of all.
float mixInputFrame(const float* frame, int channels, AudioChannelMode mode, float gain);

// The capture step of one buffer (audio thread): mixes it in runs of at most
// 512 frames into the ring. When the ring is full the rest of the buffer is
// discarded and `droppedBlocks` grows by one. Returns the largest absolute
// mono sample, including the samples of a dropped run.
float captureInputBuffer(AudioBlockRing& ring, const float* interleaved, size_t frames, int channels, float gain,
                         AudioChannelMode mode, std::atomic<uint64_t>& droppedBlocks);
