// The audio input service: devices, the stream and its audio-thread capture,
// the per-frame drain into the analyzer, the synthetic test signal, and the
// settings accessors.

#include "control/AudioInput.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "control/AudioAnalysis.h"
#include "control/AudioAnalyzer.h"
#include "platform/log.h"
#include "platform/sound_stream.h"
#include "platform/time.h"
#include "platform/utils.h"

namespace {

const char* kModule = "rk_audio";
constexpr double kRetrySeconds = 2.0;
// A running stream that delivers nothing for this long counts as stalled.
constexpr double kStallSeconds = 2.0;
constexpr double kClipHoldSeconds = 0.5;
// Compared with the peak of the mono mix after gain: an input of 0.5 at gain 2 gives 1.0 and
// counts as a clip.
constexpr float kClipPeak = 0.995f;
// Bounds the work of one update. With 256-frame buffers each block holds 256 frames, so 16 blocks
// are about 85 ms at 48000 Hz; whatever is left waits in the ring for the next update.
constexpr int kMaxBlocksPerFrame = 16;
constexpr int kMaxTestBlocksPerFrame = 10;

// Receives the stream's buffers on the audio thread.
class AudioListener : public ofBaseSoundInput {
public:
    void audioIn(ofSoundBuffer& buffer) override;
};

// Everything above the shared section belongs to the main thread and is plain data. The audio
// thread may touch only the atomics and the ring, so a field that audioIn needs has to be added
// below that line.
struct AudioService {
    AudioAnalyzer analyzer;
    ofSoundStream stream;
    AudioListener listener;
    // Parallel to `displayNames`: entry i of both describes the same input device, and
    // openAudioDevice relies on it.
    std::vector<ofSoundDevice> devices;
    std::vector<std::string> displayNames;
    std::string deviceName;  // the saved choice, a display name
    std::string status = "audio off";
    bool enabled = true;
    int shaderDivision = 0;
    int inputSampleRate = 44100;
    int testMode = 0;
    double testSignalClock = 0.0;
    double audioClock = 0.0;  // seconds of audio consumed by the update
    // On the clock of the `now` passed to the update, unlike `clipHoldUntil`, which is compared
    // with `audioClock`. The two must not be mixed.
    double nextRetryTime = 0.0;
    double clipHoldUntil = 0.0;
    bool inputRunning = false;
    // Stall watch: the callback count seen last and when it last moved (-1: not yet watched).
    uint64_t seenCallbacks = 0;
    double callbacksMovedAt = 0.0;

    // ---- Shared with the audio thread ----
    std::atomic<bool> acceptingBlocks{false};  // written by the main thread
    std::atomic<float> inputGain{1.0f};        // written by the main thread
    std::atomic<int32_t> channelMode{0};       // written by the main thread
    std::atomic<float> inputPeak{0.0f};        // written by the audio thread
    std::atomic<bool> clipPending{false};      // set by the audio thread, taken by the main thread
    std::atomic<uint64_t> droppedBlocks{0};    // grown by the audio thread
    std::atomic<uint64_t> callbacks{0};        // grown by the audio thread
    AudioBlockRing ring;
};

// Constructed on first use. The audio callback reaches the same instance through here, as the
// listener itself holds no state.
AudioService& service() {
    static AudioService s;
    return s;
}

// Runs on the audio thread, so it only touches atomics and the lock-free ring. The callback is
// counted before the accepting check, so the stall watch sees a live stream even while its buffers
// are being discarded.
void AudioListener::audioIn(ofSoundBuffer& buffer) {
    AudioService& s = service();
    s.callbacks.fetch_add(1, std::memory_order_relaxed);
    if (!s.acceptingBlocks.load(std::memory_order_acquire)) return;
    const size_t channels = buffer.getNumChannels();
    // Zero channels would divide by zero; with 0 frames the capture step returns a peak of 0.
    const size_t frames = channels > 0 ? buffer.size() / channels : 0;
    const float gain = s.inputGain.load(std::memory_order_relaxed);
    const auto mode = AudioChannelMode(s.channelMode.load(std::memory_order_relaxed));
    const float peak = captureInputBuffer(s.ring, buffer.getBuffer(), frames, int(channels), gain, mode, s.droppedBlocks);
    s.inputPeak.store(peak, std::memory_order_relaxed);
    // Latched rather than derived from `inputPeak`, which the next buffer overwrites: with peaks
    // of 1.0 and then 0.2 between two updates, the peak reads 0.2 but the clip is still reported.
    if (peak >= kClipPeak) s.clipPending.store(true, std::memory_order_release);
}

// Copies the analyzer's outputs and the audio thread's meters into one frame and hands it over
// whole. The update calls it once, after all blocks of that update are fed, so results of
// intermediate analyses are not published.
void publish(AudioService& s) {
    const AudioAnalyzer& a = s.analyzer;
    const AudioAnalyzerState& st = *a.state;
    AudioAnalysisFrame f;
    AudioAnalysisResult& r = f.result;
    r.low = a.low;
    r.mid = a.mid;
    r.high = a.high;
    r.level = a.level;
    r.kick = a.kick;
    r.snare = a.snare;
    r.kickHit = a.kickHit;
    r.snareHit = a.snareHit;
    r.kickLogic = a.kickLogic;
    r.snareLogic = a.snareLogic;
    r.beatPhase = a.beatPhase;
    r.beatPulse = a.beatPulse;
    r.bpm = a.bpm;
    r.confidence = a.confidence;
    r.peak = s.inputPeak.load(std::memory_order_relaxed);
    // The exchange takes the flag and clears it in one step, so a clip set by the audio thread
    // meanwhile is kept for the next update. The hold runs in consumed audio time: a clip taken at
    // 3.0 s shows until `audioClock` reaches 3.5, and a new one extends it.
    if (s.clipPending.exchange(false, std::memory_order_acq_rel)) s.clipHoldUntil = s.audioClock + kClipHoldSeconds;
    r.clip = s.clipHoldUntil > s.audioClock;
    r.calibrating = a.calibrating;
    r.calibrationProgress = a.calibrationProgress;
    r.droppedBlocks = s.droppedBlocks.load(std::memory_order_relaxed);
    r.spectrum = a.spectrum;
    for (size_t d = 0; d < size_t(kAudioDivisionCount); ++d) {
        f.kickEnvelope[d] = st.kickDetector.divisionLevel[d];
        f.kickLogic[d] = st.kickDetector.divisionToggle[d];
        // Ages are measured on the analyzer's own clock, not on `audioClock`. Before the first
        // onset the stored time is -10, so at clock 0.5 the age reads 10.5 s, long past.
        f.kickOnsetAge[d] = st.clock - st.kickDetector.divisionTime[d];
        f.snareEnvelope[d] = st.snareDetector.divisionLevel[d];
        f.snareLogic[d] = st.snareDetector.divisionToggle[d];
        f.snareOnsetAge[d] = st.clock - st.snareDetector.divisionTime[d];
    }
    f.secondsSinceKick = st.clock - st.kickDetector.lastOnset;
    f.secondsSinceSnare = st.clock - st.snareDetector.lastOnset;
    publishAudioFrame(f);
}

// A stream that the sound system stopped by itself, or that delivers nothing
// any more, is closed and reported, and the update retries it.
bool checkStreamAlive(AudioService& s, double now) {
    const uint64_t callbacks = s.callbacks.load(std::memory_order_relaxed);
    // A negative time marks a freshly opened stream, whose waiting time begins at the first update
    // rather than at the opening.
    if (callbacks != s.seenCallbacks || s.callbacksMovedAt < 0.0) {
        s.seenCallbacks = callbacks;
        s.callbacksMovedAt = now;
    }
    std::string reason;
    if (!s.stream.isRunning()) {
        const std::string error = s.stream.getStreamError();
        reason = error.empty() ? "stream stopped" : "stream stopped: " + error;
    } else if (now - s.callbacksMovedAt > kStallSeconds) {
        reason = "stream stalled";
    } else {
        return true;
    }
    // Closing clears `inputRunning`, which is what sends later updates down the retry path. The
    // status is set afterwards, as closing leaves it alone.
    closeAudioStream();
    s.status = reason;
    s.nextRetryTime = now + kRetrySeconds;
    ofLogError(kModule) << reason;
    return false;
}

}  // namespace

// Makes the names unique so that a name alone can identify a device, keeping order and count.
// Three devices called "Mic" become "Mic", "Mic (2)" and "Mic (3)". Each candidate is checked
// against all names already given, so "Mic", "Mic (2)", "Mic" ends in "Mic (3)" too.
std::vector<std::string> audioDisplayNames(const std::vector<std::string>& deviceNames) {
    std::vector<std::string> names;
    for (const std::string& device : deviceNames) {
        std::string name = device;
        for (int k = 2; std::find(names.begin(), names.end(), name) != names.end(); ++k) {
            name = device + " (" + std::to_string(k) + ")";
        }
        names.push_back(name);
    }
    return names;
}

// Prefers 48000, then 44100, then the first rate listed; an empty list counts as unknown and gives
// 48000. So {44100, 96000} gives 44100 and {96000, 192000} gives 96000.
int chooseInputSampleRate(const std::vector<unsigned int>& rates) {
    const auto lists = [&](unsigned r) { return std::find(rates.begin(), rates.end(), r) != rates.end(); };
    if (rates.empty() || lists(48000)) return 48000;
    if (lists(44100)) return 44100;
    return int(rates.front());
}

// ---- Life cycle ----

void startAudioInput() {
    AudioService& s = service();
    resetAudioAnalyzer(s.analyzer, s.inputSampleRate);
    // A value above 0 selects the synthetic signal: no device is scanned or opened, and the update
    // generates the samples itself at the default `inputSampleRate`.
    s.testMode = ofToInt(ofGetEnv("MORVANE_AUDIO_TEST"));
    if (s.testMode <= 0) {
        scanAudioDevices();
        if (s.enabled) openAudioDevice();
        return;
    }
    s.status = "TEST MODE " + std::to_string(s.testMode) + " (synthetic signal)";
    s.inputRunning = true;
}

void updateAudioInput() { updateAudioInputAt(ofGetElapsedTimed(), ofGetLastFrameTime()); }

// One step per frame: retry if no input runs, otherwise feed the analyzer and publish. The times
// are parameters, so a caller can drive it with its own clock. While no input runs nothing is
// published.
void updateAudioInputAt(double now, double lastFrameSeconds) {
    AudioService& s = service();
    if (!s.inputRunning) {
        if (!s.enabled || s.testMode != 0) return;
        if (now >= s.nextRetryTime) {
            // Set before the attempt, so a failed opening waits the full two seconds instead of
            // rescanning the devices on every frame.
            s.nextRetryTime = now + kRetrySeconds;
            scanAudioDevices();
            openAudioDevice();
        }
        return;
    }
    if (s.testMode <= 0) {
        if (!checkStreamAlive(s, now)) return;
        AudioBlock block;
        // The count is tested before tryPop, so reaching the limit does not take a block out of
        // the ring and lose it.
        for (int i = 0; i < kMaxBlocksPerFrame && s.ring.tryPop(block); ++i) {
            feedAudioAnalyzer(s.analyzer, block.samples.data(), size_t(block.count));
            s.audioClock += double(block.count) / double(s.inputSampleRate);
        }
    } else {
        const double frameSeconds = std::isfinite(lastFrameSeconds) ? lastFrameSeconds : 0.0;
        // Whole blocks for the frame's duration: 0.1 s at 44100 Hz is 4410 / 512 = 8.6, so 8
        // blocks. At least one is made even for a zero or non-finite duration, and a long hitch of
        // 1 s is cut from 86 to 10.
        const int blocks = std::clamp(int(frameSeconds * double(s.inputSampleRate) / double(kAudioBlockFrames)), 1,
                                      kMaxTestBlocksPerFrame);
        std::array<float, kAudioBlockFrames> samples;
        for (int i = 0; i < blocks; ++i) {
            synthesizeTestSignal(samples.data(), int(kAudioBlockFrames), s.testSignalClock, s.testMode,
                                 s.inputSampleRate);
            feedAudioAnalyzer(s.analyzer, samples.data(), kAudioBlockFrames);
            s.audioClock += double(kAudioBlockFrames) / double(s.inputSampleRate);
        }
    }
    publish(s);
}

void stopAudioInput() {
    closeAudioStream();
    service().status = "audio off";
}

// May be called when nothing is open. Accepting stops before the stream closes, so buffers
// arriving during the close are discarded. Blocks already queued stay in the ring until the next
// opening clears it.
void closeAudioStream() {
    AudioService& s = service();
    s.acceptingBlocks.store(false, std::memory_order_release);
    if (s.inputRunning) {
        if (s.testMode <= 0) s.stream.close();
        s.inputRunning = false;
    }
}

// Rebuilds both lists from the devices that have an input. They are emptied first, so a failed
// scan leaves no stale entries. Names are made after the filtering, which keeps their indices
// equal to those of `devices`.
void scanAudioDevices() {
    AudioService& s = service();
    s.devices.clear();
    s.displayNames.clear();
    std::vector<ofSoundDevice> listed;
    std::string error;
    if (!s.stream.getDeviceList(listed, error)) {
        s.status = "device scan failed: " + error;
        ofLogError(kModule) << s.status;
        return;
    }
    for (ofSoundDevice& d : listed) {
        if (d.inputChannels >= 1) s.devices.push_back(std::move(d));
    }
    std::vector<std::string> names;
    for (const ofSoundDevice& d : s.devices) names.push_back(d.name);
    s.displayNames = audioDisplayNames(names);
}

// Closes the current stream, then opens the saved device or, if its name is not listed, the first
// one. It uses the lists of the last scan and does not rescan. `deviceName` is left unchanged by
// the fallback, so a later opening can find the saved device again.
void openAudioDevice() {
    AudioService& s = service();
    closeAudioStream();
    if (s.testMode >= 1) {
        s.inputRunning = true;
        return;
    }
    if (!s.enabled) {
        s.status = "audio off";
        return;
    }
    if (s.devices.empty()) {
        s.status = "no audio input device";
        return;
    }
    const auto found = std::find(s.displayNames.begin(), s.displayNames.end(), s.deviceName);
    const size_t index = found == s.displayNames.end() ? 0 : size_t(found - s.displayNames.begin());
    const ofSoundDevice& device = s.devices[index];

    ofSoundStreamSettings settings;
    settings.setInDevice(device);
    // A device with 8 inputs is opened with 2, enough for the Left, Right and Mix modes.
    settings.numInputChannels = std::clamp(device.inputChannels, 1, 2);
    settings.numOutputChannels = 0;
    settings.sampleRate = chooseInputSampleRate(device.sampleRates);
    settings.bufferSize = 256;
    settings.numBuffers = 4;
    settings.setInListener(&s.listener);
    std::string error;
    if (!s.stream.setup(settings, error)) {
        s.stream.close();
        s.inputRunning = false;
        s.status = "stream failed: " + error;
        ofLogError(kModule) << s.status;
        return;
    }

    s.inputSampleRate = settings.sampleRate;
    // The stream may already be calling audioIn here, but `acceptingBlocks` is still false, so
    // nothing enters the ring while the analyzer, ring and meters are reset for the new rate.
    resetAudioAnalyzer(s.analyzer, s.inputSampleRate);
    s.ring.clear();
    s.droppedBlocks.store(0);
    s.inputPeak.store(0.0f);
    s.clipPending.store(false);
    // Replaces the previous stream's last results, which would otherwise stand until the next
    // update publishes.
    publishAudioFrame(AudioAnalysisFrame{});
    s.audioClock = 0.0;
    s.clipHoldUntil = -1.0;
    // The callback count is never reset, so the watch starts from its present value.
    s.seenCallbacks = s.callbacks.load();
    s.callbacksMovedAt = -1.0;  // the first update starts the stall watch
    s.inputRunning = true;
    // Must come last: from here on the audio thread fills the ring, and its acquire load pairs
    // with this release.
    s.acceptingBlocks.store(true, std::memory_order_release);

    s.status = s.displayNames[index] + " - " + std::to_string(settings.sampleRate) + " Hz";
    if (found == s.displayNames.end() && !s.deviceName.empty()) {
        s.status += "  (saved device '" + s.deviceName + "' not found)";
    }
    ofLogNotice(kModule) << s.status;
}

std::string audioStatusText() {
    const AudioService& s = service();
    const uint64_t dropped = s.droppedBlocks.load();
    if (dropped > 0 && s.inputRunning) return s.status + "  (dropped " + std::to_string(dropped) + ")";
    return s.status;
}

bool isAudioInputRunning() { return service().inputRunning || hasAudioTestSignal(); }

// ---- Settings ----

bool isAudioEnabled() { return service().enabled; }

// An unchanged value returns early, so setting it again does not restart a running stream.
void setAudioEnabled(bool enabled) {
    AudioService& s = service();
    if (s.enabled == enabled) return;
    s.enabled = enabled;
    if (enabled) {
        openAudioDevice();
    } else {
        closeAudioStream();
        s.status = "audio off";
    }
}

const std::vector<std::string>& getAudioDeviceNames() { return service().displayNames; }

std::string getAudioDeviceName() { return service().deviceName; }

// The name is stored even while audio is disabled and takes effect at the next opening. True means
// that some input is running, which includes the fallback to the first device.
bool setAudioDevice(const std::string& displayName) {
    AudioService& s = service();
    s.deviceName = displayName;
    if (s.enabled) openAudioDevice();
    return s.inputRunning;
}

float getAudioInputGain() { return service().inputGain.load(); }

void setAudioInputGain(float gain) {
    // NaN would pass through the clamp and then silence the input, as the capture step turns
    // non-finite samples into 0.
    if (!std::isfinite(gain)) return;
    service().inputGain.exchange(std::clamp(gain, 0.05f, 16.0f));
}

bool getAudioAutoGain() { return service().analyzer.autoGain; }

void setAudioAutoGain(bool on) { service().analyzer.autoGain = on; }

AudioChannelMode getAudioChannelMode() { return AudioChannelMode(service().channelMode.load()); }

// The clamp keeps the number within the enumerators, since audioIn casts it back without a check.
void setAudioChannelMode(int mode) { service().channelMode.store(std::clamp(mode, 0, 2)); }

float getAudioNoiseGate() { return service().analyzer.noiseGate; }

void setAudioNoiseGate(float gate) {
    if (!std::isfinite(gate)) return;
    service().analyzer.noiseGate = std::max(0.0f, std::min(0.5f, gate));
}

int getAudioShaderDivision() { return service().shaderDivision; }

// 0..4 is the index range of the analyzer's five onset divisions.
void setAudioShaderDivision(int division) { service().shaderDivision = std::clamp(division, 0, 4); }

void startNoiseGateCalibration() { startNoiseGateCalibration(service().analyzer); }

// ---- Test signal ----

void synthesizeTestSignal(float* block, int frames, double& clock, int mode, int sampleRate) {
    if (!block || frames <= 0) return;
    const double rate = double(std::max(1, sampleRate));
    for (int i = 0; i < frames; ++i) {
        const double t = clock + double(i) / rate;
        float sample = 0.0f;
        if (mode == 2) {
            // `f` grows exponentially over each 10 s and then starts again: 20 at 0 s, 20 * 30 =
            // 600 at 5 s, and close to 18000 at the end.
            const double f = 20.0 * std::pow(900.0, std::fmod(t, 10.0) / 10.0);
            sample = float(0.7 * std::sin(f * 6.2831855 * t));
        } else {
            // Two beats a second, 120 BPM: `k` is the beat number and `e` falls from 1 to 0 within
            // the beat. At t = 0.5625, u is 1.125, k is 1 and e is 0.875, so the 60 Hz thump is
            // scaled by e^8 = 0.34 and the shorter burst by e^20 = 0.07.
            const double u = 2.0 * t;
            const double k = std::floor(u);
            const double e = std::max(0.0, 1.0 - (u - k));
            sample = float(0.9 * std::pow(e, 8.0) * std::sin(376.99112 * t));
            // Odd beats only, so the burst comes once a second, on every other thump. The product
            // of two unrelated high sines spreads it away from the thump's low range.
            if (int64_t(k) % 2 == 1) sample += float(0.7 * std::pow(e, 20.0) * std::sin(12347.123 * t) * std::sin(7919.731 * t));
            sample += float(0.15 * std::sin(5026.5483 * t));
        }
        block[i] = sample;
    }
    clock += double(frames) / rate;
}
