#pragma once
// Sound input. A stream opens one input device of the sound system and hands
// its buffers of interleaved float samples to an input listener on the sound
// system's own thread. The device list is that of the first sound system that
// answers with devices (a running JACK server first, then PulseAudio, then
// ALSA), which is what "the default system" means here.
//
// Nothing here throws: failures of the sound library come back as a false
// result with an error text. The library's own console printing is kept out
// (it goes to the "sound" log at verbose level).

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct ofSoundDevice {
    // The sound system a device belongs to.
    enum class Api { DEFAULT = 1, JACK, PULSE, ALSA };

    std::string name;
    // Index within its sound system's list.
    int deviceID = -1;
    Api api = Api::DEFAULT;
    int inputChannels = 0;
    int outputChannels = 0;
    bool isDefaultInput = false;
    // Rates the device reports; may be empty.
    std::vector<unsigned int> sampleRates;
};

// One buffer of interleaved samples as the sound system delivered it. Valid
// only during the listener call.
class ofSoundBuffer {
public:
    ofSoundBuffer(const float* samples, size_t frames, size_t channels, int sampleRate)
        : samples_(samples), frames_(frames), channels_(channels), sampleRate_(sampleRate) {}
    const float* getBuffer() const { return samples_; }
    size_t getNumFrames() const { return frames_; }
    size_t getNumChannels() const { return channels_; }
    // Samples in the buffer: frames x channels.
    size_t size() const { return frames_ * channels_; }
    int getSampleRate() const { return sampleRate_; }

private:
    const float* samples_;
    size_t frames_;
    size_t channels_;
    int sampleRate_;
};

class ofBaseSoundInput {
public:
    virtual ~ofBaseSoundInput() = default;
    // Called on the sound system's thread, never on the main thread.
    virtual void audioIn(ofSoundBuffer& buffer) = 0;
};

struct ofSoundStreamSettings {
    int sampleRate = 44100;
    // Frames per buffer asked for; the sound system may choose another size.
    int bufferSize = 256;
    int numBuffers = 4;
    int numInputChannels = 0;
    int numOutputChannels = 0;

    void setInDevice(const ofSoundDevice& device);
    const ofSoundDevice* getInDevice() const { return hasInDevice_ ? &inDevice_ : nullptr; }
    // Not owned; must outlive the open stream.
    void setInListener(ofBaseSoundInput* listener) { inListener_ = listener; }
    ofBaseSoundInput* getInListener() const { return inListener_; }

private:
    ofSoundDevice inDevice_;
    bool hasInDevice_ = false;
    ofBaseSoundInput* inListener_ = nullptr;
};

class ofSoundStream {
public:
    ofSoundStream();
    // Stops and closes an open stream.
    ~ofSoundStream();
    ofSoundStream(const ofSoundStream&) = delete;
    ofSoundStream& operator=(const ofSoundStream&) = delete;

    // The devices of the default sound system (the first one with devices),
    // or of the given one. False with an error text when the list failed.
    bool getDeviceList(std::vector<ofSoundDevice>& devices, std::string& error,
                       ofSoundDevice::Api api = ofSoundDevice::Api::DEFAULT) const;

    // Opens the settings' input device and starts the stream (closing an open
    // one first). False with an error text when the device refused.
    bool setup(const ofSoundStreamSettings& settings, std::string& error);
    // Both are safe to call on a closed stream. No listener call is running or
    // starts once stop returns.
    void stop();
    void close();

    // Open and running: false before setup, after stop or close, and once the
    // sound system stopped the stream by itself (a lost device, a server that
    // went away). The reason of such a stop is in getStreamError.
    bool isRunning() const;
    std::string getStreamError() const;
    int getSampleRate() const { return sampleRate_; }
    int getBufferSize() const { return bufferSize_; }

    struct Impl;

private:
    void resetAfterClose();

    std::unique_ptr<Impl> impl_;
    int sampleRate_ = 0;
    int bufferSize_ = 0;
};
