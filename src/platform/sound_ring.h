#pragma once
// A bounded buffer of interleaved float sound between the thread that decodes
// it and the output callback that plays it, kept in step with the picture: the
// player tells it where its clock is, and the reader takes the sound due at
// that clock (sound that fell behind is skipped, sound ahead of it waits), so
// seeks, pauses and a slow main thread never leave sound and picture apart.
//
// Every call is thread-safe; the lock is held only to copy samples.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class SoundRing {
public:
    // Holds at most `seconds` of sound; the oldest frames go when it is full.
    SoundRing(unsigned channels, unsigned sampleRate, double seconds);

    unsigned channels() const { return channels_; }
    unsigned sampleRate() const { return sampleRate_; }

    // Decoder: appends frames whose first one belongs at media time `time`
    // (seconds); frames written after it continue from where it ends.
    void write(const float* samples, size_t frames, double time);
    // Drops everything buffered (a seek, or sound that is no longer wanted).
    void clear();
    size_t buffered() const;

    // Player: media time `clock` (seconds) at steady-clock `nanos`, advancing
    // at `speed` while `running`; while not running nothing is read.
    void setClock(double clock, uint64_t nanos, double speed, bool running);
    // Player: the factor every sample is read with (0..1).
    void setGain(float gain);

    // Output: adds up to `frames` frames of the sound due at `nowNanos`, times
    // the gain, into `out`; returns how many frames of sound it added (the
    // rest of `out` is left as it was).
    size_t mixInto(float* out, size_t frames, uint64_t nowNanos);
    // Frames read by mixInto so far.
    uint64_t framesRead() const { return framesRead_.load(); }

private:
    // With the mutex held.
    void dropLocked(size_t frames);

    const unsigned channels_;
    const unsigned sampleRate_;
    const size_t capacity_;  // frames
    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::vector<float> data_;
    size_t start_ = 0;  // first buffered frame
    size_t size_ = 0;   // frames buffered
    double headTime_ = 0.0;
    double clock_ = 0.0;
    uint64_t clockNanos_ = 0;
    double speed_ = 1.0;
    bool running_ = false;
    float gain_ = 1.0f;
    std::atomic<uint64_t> framesRead_{0};
};
