/*
 * Stores decoded frames in a circular array and mixes out those due at the media clock. Writing
 * evicts the oldest frames when space runs out; reading projects the clock from the last setClock
 * call, waits or skips when the head is out of step, then consumes what it mixed. Both discard
 * frames through dropLocked, which advances the head's media time along with its index.
 */
#include "platform/sound_ring.h"

#include <algorithm>
#include <cmath>

namespace {
// How far the sound may drift from the clock before it is realigned: wide
// enough for the clock's steps of one main-thread frame, narrow enough that
// nobody hears sound and picture apart.
constexpr double kTolerance = 0.06;
}  // namespace

// The lower bounds of 1 keep the modulo by capacity_ and the division by sampleRate_ defined even
// for zero arguments.
SoundRing::SoundRing(unsigned channels, unsigned sampleRate, double seconds)
    : channels_(std::max(channels, 1u)),
      sampleRate_(std::max(sampleRate, 1u)),
      capacity_(std::max<size_t>(size_t(std::max(seconds, 0.0) * sampleRate_), 1)),
      data_(capacity_ * channels_, 0.0f) {}

void SoundRing::write(const float* samples, size_t frames, double time) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (frames == 0) return;
    if (frames > capacity_) {
        // Only the newest part fits; it replaces everything buffered.
        const size_t skipped = frames - capacity_;
        samples += skipped * channels_;
        // With room for 100 frames and 130 given, the first 30 are skipped and the time advances
        // by 30 frames, so it still names the first frame kept.
        time += double(skipped) / sampleRate_;
        frames = capacity_;
        size_ = 0;
    }
    if (size_ == 0) {
        start_ = 0;
        // Only a write into an empty ring sets the head time; otherwise `time` is ignored, so a
        // jump needs clear() first.
        headTime_ = time;
    }
    if (size_ + frames > capacity_) dropLocked(size_ + frames - capacity_);
    size_t at = (start_ + size_) % capacity_;
    size_t left = frames;
    while (left > 0) {
        // Free space may wrap: one pass copies up to the array's end, the next continues at index
        // 0.
        const size_t run = std::min(left, capacity_ - at);
        std::copy_n(samples, run * channels_, data_.begin() + ptrdiff_t(at * channels_));
        samples += run * channels_;
        left -= run;
        at = (at + run) % capacity_;
    }
    size_ += frames;
}

void SoundRing::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    start_ = 0;
    size_ = 0;
}

size_t SoundRing::buffered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return size_;
}

void SoundRing::setClock(double clock, uint64_t nanos, double speed, bool running) {
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = clock;
    clockNanos_ = nanos;
    speed_ = speed;
    running_ = running;
}

void SoundRing::setGain(float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    gain_ = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
}

void SoundRing::dropLocked(size_t frames) {
    frames = std::min(frames, size_);
    start_ = (start_ + frames) % capacity_;
    size_ -= frames;
    headTime_ += double(frames) / sampleRate_;
}

size_t SoundRing::mixInto(float* out, size_t frames, uint64_t nowNanos) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || size_ == 0) return 0;
    // A stamp later than nowNanos counts as no time passed; the unsigned subtraction would
    // otherwise wrap to a huge value.
    const double elapsed = nowNanos > clockNanos_ ? double(nowNanos - clockNanos_) / 1e9 : 0.0;
    const double clock = clock_ + elapsed * speed_;
    const double lead = headTime_ - clock;
    if (lead > kTolerance) return 0;
    // Head at 1.00 s, clock at 1.10 s, 48000 Hz: about 4800 frames are skipped, or all that is
    // buffered if that is less, which leaves nothing to mix.
    if (lead < -kTolerance) dropLocked(size_t(-lead * sampleRate_));
    const size_t count = std::min(frames, size_);
    const float gain = gain_;
    for (size_t i = 0; i < count; ++i) {
        const float* frame = data_.data() + ((start_ + i) % capacity_) * channels_;
        for (unsigned c = 0; c < channels_; ++c) out[i * channels_ + c] += frame[c] * gain;
    }
    dropLocked(count);
    framesRead_ += count;
    return count;
}
