#include "control/AudioBlockRing.h"

#include <algorithm>
#include <cmath>

bool AudioBlockRing::tryPush(const float* samples, size_t count) {
    const uint32_t w = writeCount_.load(std::memory_order_relaxed);
    // Acquire: the consumer's copy out of the slot is complete before it is rewritten.
    if (w - readCount_.load(std::memory_order_acquire) >= kAudioRingSlots) return false;
    AudioBlock& slot = slots_[w % kAudioRingSlots];
    count = std::min(count, kAudioBlockFrames);
    std::copy_n(samples, count, slot.samples.begin());
    slot.count = count;
    // Release: the slot's samples and count are visible before the new count.
    writeCount_.store(w + 1, std::memory_order_release);
    return true;
}

bool AudioBlockRing::tryPop(AudioBlock& out) {
    const uint32_t r = readCount_.load(std::memory_order_relaxed);
    if (r == writeCount_.load(std::memory_order_acquire)) return false;
    const AudioBlock& slot = slots_[r % kAudioRingSlots];
    out.count = std::min<uint64_t>(slot.count, kAudioBlockFrames);
    std::copy_n(slot.samples.begin(), out.count, out.samples.begin());
    readCount_.store(r + 1, std::memory_order_release);
    return true;
}

void AudioBlockRing::clear() { readCount_.store(writeCount_.load(std::memory_order_acquire), std::memory_order_release); }

uint32_t AudioBlockRing::queued() const {
    return writeCount_.load(std::memory_order_acquire) - readCount_.load(std::memory_order_acquire);
}

float mixInputFrame(const float* frame, int channels, AudioChannelMode mode, float gain) {
    if (!frame || channels <= 0) return 0.0f;
    if (mode == AudioChannelMode::Left || channels == 1) return frame[0] * gain;
    if (mode == AudioChannelMode::Right) return frame[std::min(channels - 1, 1)] * gain;
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) sum += frame[c];
    return sum / float(channels) * gain;
}

namespace {

// Four times full scale at the highest input gain: no real signal reaches it.
constexpr float kCaptureSampleLimit = 64.0f;

}  // namespace

float captureInputBuffer(AudioBlockRing& ring, const float* interleaved, size_t frames, int channels, float gain,
                         AudioChannelMode mode, std::atomic<uint64_t>& droppedBlocks) {
    if (!interleaved || channels <= 0) return 0.0f;
    const size_t stride = size_t(std::max(1, channels));
    std::array<float, kAudioBlockFrames> scratch;
    float peak = 0.0f;
    for (size_t offset = 0; offset < frames; offset += kAudioBlockFrames) {
        const size_t run = std::min(kAudioBlockFrames, frames - offset);
        for (size_t i = 0; i < run; ++i) {
            float s = mixInputFrame(interleaved + (offset + i) * stride, channels, mode, gain);
            // A broken driver or device can hand over NaN, infinities or
            // absurd values; one of them would overflow the analysis and stay
            // in its smoothing for good.
            s = std::isfinite(s) ? std::clamp(s, -kCaptureSampleLimit, kCaptureSampleLimit) : 0.0f;
            scratch[i] = s;
            peak = std::max(peak, std::fabs(s));
        }
        if (!ring.tryPush(scratch.data(), run)) {
            droppedBlocks.fetch_add(1, std::memory_order_relaxed);
            break;
        }
    }
    return peak;
}
