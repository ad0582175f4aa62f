#include "platform/sound_output.h"

#include <RtAudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/jack_close_guard.h"
#include "platform/log.h"
#include "platform/sound_ring.h"

namespace {

constexpr const char* kModule = "SoundOutput";
// How long a failed open is remembered before the next user probes again.
constexpr auto kRetryAfter = std::chrono::seconds(5);

uint64_t steadyNanos() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// RtAudio's error callback carries no user data; one stream is open at a time.
std::atomic<bool> streamFailed{false};

void onStreamError(RtAudioError::Type type, const std::string& text) {
    if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) return;
    streamFailed = true;
    ofLogError(kModule) << text;
}

}  // namespace

class SoundOutput::Stream {
public:
    // Opens and starts the stream; throws with the reason when it cannot.
    Stream() {
        audio_->showWarnings(false);
        unsigned device = audio_->getDefaultOutputDevice();
        RtAudio::DeviceInfo info;
        const unsigned count = audio_->getDeviceCount();
        bool found = false;
        for (unsigned i = 0; i <= count && !found; ++i) {
            // The default device first, then any other with outputs.
            const unsigned candidate = i == 0 ? device : i - 1;
            if (candidate >= count) continue;
            info = audio_->getDeviceInfo(candidate);
            if (info.probed && info.outputChannels > 0) {
                device = candidate;
                found = true;
            }
        }
        if (!found) throw NoDevice();
        channels_ = std::min(info.outputChannels, 2u);
        rate_ = info.preferredSampleRate > 0 ? info.preferredSampleRate : 48000;
        name_ = info.name;
        RtAudio::StreamParameters parameters;
        parameters.deviceId = device;
        parameters.nChannels = channels_;
        RtAudio::StreamOptions options;
        options.streamName = "Morvane";
        unsigned frames = 512;
        streamFailed = false;
        lastCallbackNanos_ = steadyNanos();
        audio_->openStream(&parameters, nullptr, RTAUDIO_FLOAT32, rate_, &frames, &Stream::callback, this, &options,
                           &onStreamError);
        audio_->startStream();
    }

    ~Stream() {
        if (audio_->getCurrentApi() == RtAudio::UNIX_JACK && audio_->isStreamOpen() &&
            (streamFailed || steadyNanos() - lastCallbackNanos_.load() > kQuietNanos)) {
            // A stream that stopped delivering may belong to a JACK server that
            // went away: the sound library then closes it on a thread of its
            // own. Wait for that rather than closing it a second time, and
            // never free the library's object under that thread.
            if (leaveToLibraryClose(audio_, kModule)) return;
        }
        try {
            if (audio_->isStreamRunning()) audio_->stopStream();
            if (audio_->isStreamOpen()) audio_->closeStream();
        } catch (const std::exception& e) {
            ofLogError(kModule) << "closing the stream: " << e.what();
        }
    }

    struct NoDevice {};

    static int callback(void* output, void*, unsigned frames, double, RtAudioStreamStatus, void* user) {
        auto* self = static_cast<Stream*>(user);
        self->lastCallbackNanos_.store(steadyNanos(), std::memory_order_relaxed);
        float* out = static_cast<float*>(output);
        const size_t samples = size_t(frames) * self->channels_;
        std::fill(out, out + samples, 0.0f);
        const uint64_t now = steadyNanos();
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            for (const auto& ring : self->rings_) ring->mixInto(out, frames, now);
        }
        for (size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
        return 0;
    }

    // Callbacks quiet for longer than this count as a stream that stopped.
    static constexpr uint64_t kQuietNanos = 250'000'000;

    std::unique_ptr<RtAudio> audio_ = std::make_unique<RtAudio>();
    std::atomic<uint64_t> lastCallbackNanos_{0};
    unsigned channels_ = 2;
    unsigned rate_ = 48000;
    std::string name_;
    std::mutex mutex_;
    // Guarded by mutex_; read by the callback.
    std::vector<std::shared_ptr<SoundRing>> rings_;
};

std::shared_ptr<SoundOutput> SoundOutput::acquire(std::string& why) {
    static std::weak_ptr<SoundOutput> shared;
    static std::string lastFailure;
    static std::chrono::steady_clock::time_point failedAt;
    if (auto output = shared.lock()) return output;
    const auto now = std::chrono::steady_clock::now();
    if (!lastFailure.empty() && now - failedAt < kRetryAfter) {
        why = lastFailure;
        return nullptr;
    }
    if (jackCloseInFlight()) {
        // Opening a stream would open a JACK client, which blocks while the
        // library is still closing one of a server that went away.
        why = "Sound output failed (the sound server went away and is still being let go)";
        ofLogNotice(kModule) << why;
        return nullptr;
    }
    try {
        std::shared_ptr<SoundOutput> output(new SoundOutput(std::make_unique<Stream>()));
        ofLogNotice(kModule) << "playing through " << output->deviceName() << " at " << output->sampleRate() << " Hz";
        lastFailure.clear();
        shared = output;
        return output;
    } catch (const Stream::NoDevice&) {
        why = "No sound output device";
    } catch (const std::exception& e) {
        why = std::string("Sound output failed (") + e.what() + ")";
    }
    ofLogNotice(kModule) << why;
    lastFailure = why;
    failedAt = now;
    return nullptr;
}

SoundOutput::SoundOutput(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}
SoundOutput::~SoundOutput() = default;

unsigned SoundOutput::sampleRate() const { return stream_->rate_; }
unsigned SoundOutput::channels() const { return stream_->channels_; }
const std::string& SoundOutput::deviceName() const { return stream_->name_; }
bool SoundOutput::running() const { return !streamFailed && stream_->audio_->isStreamRunning(); }

void SoundOutput::add(std::shared_ptr<SoundRing> ring) {
    if (!ring) return;
    std::lock_guard<std::mutex> lock(stream_->mutex_);
    stream_->rings_.push_back(std::move(ring));
}

void SoundOutput::remove(const SoundRing* ring) {
    std::lock_guard<std::mutex> lock(stream_->mutex_);
    auto& rings = stream_->rings_;
    rings.erase(std::remove_if(rings.begin(), rings.end(), [&](const auto& r) { return r.get() == ring; }),
                rings.end());
}
