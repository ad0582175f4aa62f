/*
 * Lists sound devices and runs an input stream on top of RtAudio, turning the library's exceptions
 * into error texts. Listing asks each sound system only after a cheap check that it can answer;
 * setup finds the chosen device again, opens it and starts it. From then on the library's thread
 * enters Impl::callback, which stamps the time and passes the samples to the listener. Closing
 * reads that stamp and the process-wide error counter to decide whether the library may already be
 * closing the stream itself. A null impl_->audio means closed, and the stream's methods test for
 * it first.
 */
#include "platform/sound_stream.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <rtaudio/RtAudio.h>

#include <glob.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>

#include "platform/jack_close_guard.h"
#include "platform/log.h"
#include "platform/time.h"

namespace {

const char* kModule = "sound";

// JACK and ALSA print their connection failures straight to standard error;
// with no sound system present every rescan would print a block of them.
void jackMessage(const char* text) { ofLogVerbose(kModule) << "jack: " << (text ? text : ""); }

// Only the function name is logged; the format and its variable arguments are left unread.
void alsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    (void)file;
    (void)line;
    (void)err;
    (void)fmt;
    ofLogVerbose(kModule) << "alsa: " << (function ? function : "") << " failed";
}

// The handlers are process-wide, so one installation serves every stream. Device listing and setup
// both call this before they touch a sound library, or the first probe would still print to the
// console.
void quietLibrariesOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(jackMessage);
        jack_set_info_function(jackMessage);
        snd_lib_error_set_handler(alsaMessage);
    });
}

// Errors the sound library reports while a stream runs (a lost device, a
// server that shut the client down). The library's callback carries no user
// data, so the latest message is kept process-wide with a counter that tells
// each stream whether it came after its own opening.
std::mutex gRuntimeErrorMutex;
std::string gRuntimeError;
// Atomic so that isRunning and close can compare it without taking the mutex; the mutex protects
// the text.
std::atomic<uint64_t> gRuntimeErrorCount{0};

void onRuntimeError(RtAudioError::Type type, const std::string& text) {
    ofLogVerbose(kModule) << text;
    // Warnings are logged but not counted, because a changed count makes isRunning report the
    // stream as stopped.
    if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) return;
    std::lock_guard<std::mutex> lock(gRuntimeErrorMutex);
    gRuntimeError = text;
    // Counted after the text is stored and under the same lock, so a reader that sees the new
    // count and then locks finds a text at least that recent.
    gRuntimeErrorCount.fetch_add(1);
}

RtAudio::Api toRtApi(ofSoundDevice::Api api) {
    switch (api) {
        case ofSoundDevice::Api::JACK: return RtAudio::UNIX_JACK;
        case ofSoundDevice::Api::PULSE: return RtAudio::LINUX_PULSE;
        case ofSoundDevice::Api::ALSA: return RtAudio::LINUX_ALSA;
        case ofSoundDevice::Api::DEFAULT: break;
    }
    // DEFAULT ends here: UNSPECIFIED lets RtAudio choose among the systems it was built with.
    return RtAudio::UNSPECIFIED;
}

ofSoundDevice::Api apiOf(RtAudio::Api api) {
    switch (api) {
        case RtAudio::UNIX_JACK: return ofSoundDevice::Api::JACK;
        case RtAudio::LINUX_PULSE: return ofSoundDevice::Api::PULSE;
        case RtAudio::LINUX_ALSA: return ofSoundDevice::Api::ALSA;
        default: return ofSoundDevice::Api::DEFAULT;
    }
}

bool compiled(RtAudio::Api api) {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

// Steady time cannot jump when the wall clock is set, so differences between two readings are true
// durations.
int64_t steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool jackServerRunning() {
    if (jackCloseInFlight()) {
        ofLogVerbose(kModule) << "a stream of a JACK server that went away is still closing; JACK is not probed";
        return false;
    }
    jack_status_t status{};
    // JackNoStartServer matters: without it, opening a client could launch a server just because
    // devices were listed. The client exists only for this test and is closed at once.
    jack_client_t* client = jack_client_open("morvane-probe", JackNoStartServer, &status);
    if (!client) return false;
    jack_client_close(client);
    return true;
}

bool alsaCardPresent() {
    glob_t g{};
    // The pattern matches ALSA's PCM device nodes, such as pcmC0D0c for capture on card 0, so a
    // playback-only card also counts as present.
    const bool found = ::glob("/dev/snd/pcmC*", 0, nullptr, &g) == 0 && g.gl_pathc > 0;
    ::globfree(&g);
    return found;
}

// Whether asking a system for its devices can find any. Probing a system that
// is plainly absent only costs time and console noise.
bool worthProbing(ofSoundDevice::Api api) {
    switch (api) {
        case ofSoundDevice::Api::JACK: return compiled(RtAudio::UNIX_JACK) && jackServerRunning();
        case ofSoundDevice::Api::PULSE: return compiled(RtAudio::LINUX_PULSE);
        case ofSoundDevice::Api::ALSA: return compiled(RtAudio::LINUX_ALSA) && alsaCardPresent();
        case ofSoundDevice::Api::DEFAULT: break;
    }
    return false;
}

void listDevices(ofSoundDevice::Api api, std::vector<ofSoundDevice>& out) {
    RtAudio audio(toRtApi(api));
    audio.showWarnings(false);
    const unsigned int count = audio.getDeviceCount();
    for (unsigned int i = 0; i < count; ++i) {
        const RtAudio::DeviceInfo info = audio.getDeviceInfo(i);
        // A device that could not be queried is left out, but the others keep their library index:
        // if 0 fails, the next entry still has deviceID 1, which findDevice relies on.
        if (!info.probed) continue;
        ofSoundDevice d;
        d.name = info.name;
        d.deviceID = int(i);
        d.api = api;
        d.inputChannels = int(info.inputChannels);
        d.outputChannels = int(info.outputChannels);
        d.isDefaultInput = info.isDefaultInput;
        d.sampleRates = info.sampleRates;
        out.push_back(std::move(d));
    }
}

// A device's index can change between a scan and an open (JACK numbers its
// clients as they come and go): the listed index is used while it still names
// the device, else the first device of that name.
unsigned int findDevice(RtAudio& audio, const ofSoundDevice& device) {
    const unsigned int count = audio.getDeviceCount();
    // The range is checked before the index is used, since the list may have shrunk since the
    // scan; a deviceID of -1 goes straight to the search by name.
    if (device.deviceID >= 0 && unsigned(device.deviceID) < count &&
        audio.getDeviceInfo(unsigned(device.deviceID)).name == device.name) {
        return unsigned(device.deviceID);
    }
    for (unsigned int i = 0; i < count; ++i) {
        if (audio.getDeviceInfo(i).name == device.name) return i;
    }
    // Caught in setup, where this text becomes the caller's error.
    throw std::runtime_error("the device " + device.name + " is gone");
}

}  // namespace

void ofSoundStreamSettings::setInDevice(const ofSoundDevice& device) {
    inDevice_ = device;
    hasInDevice_ = true;
}

// The library holds this object's address as the callback's user data while a stream is open. It
// lives on the heap behind impl_, and ~ofSoundStream closes the stream before it is freed.
struct ofSoundStream::Impl {
    std::unique_ptr<RtAudio> audio;
    ofSoundDevice::Api api = ofSoundDevice::Api::DEFAULT;
    ofBaseSoundInput* listener = nullptr;
    int channels = 0;
    int sampleRate = 0;
    uint64_t errorCountAtOpen = 0;
    std::atomic<int64_t> lastCallbackNanos{0};

    static int callback(void* /*out*/, void* in, unsigned int frames, double /*time*/, RtAudioStreamStatus /*status*/,
                        void* self) {
        Impl& impl = *static_cast<Impl*>(self);
        // Relaxed order is enough: the stamp is only compared with the current time and publishes
        // no other data.
        impl.lastCallbackNanos.store(steadyNanos(), std::memory_order_relaxed);
        if (in && impl.listener && impl.channels > 0) {
            // The buffer wraps the library's memory without copying, so a listener that needs the
            // samples later must copy them during audioIn.
            ofSoundBuffer buffer(static_cast<const float*>(in), frames, size_t(impl.channels), impl.sampleRate);
            impl.listener->audioIn(buffer);
        }
        return 0;
    }
};

ofSoundStream::ofSoundStream() : impl_(std::make_unique<Impl>()) {}

ofSoundStream::~ofSoundStream() { close(); }

bool ofSoundStream::getDeviceList(std::vector<ofSoundDevice>& devices, std::string& error,
                                  ofSoundDevice::Api api) const {
    quietLibrariesOnce();
    devices.clear();
    error.clear();
    try {
        if (api != ofSoundDevice::Api::DEFAULT) {
            // An absent system gives an empty list and still true; false is kept for a probe that
            // threw.
            if (worthProbing(api)) listDevices(api, devices);
            return true;
        }
        for (ofSoundDevice::Api a : {ofSoundDevice::Api::JACK, ofSoundDevice::Api::PULSE, ofSoundDevice::Api::ALSA}) {
            if (!worthProbing(a)) continue;
            listDevices(a, devices);
            // A system that answers with no devices does not end the search: a JACK server without
            // any leads on to PulseAudio. Lists of different systems are never merged.
            if (!devices.empty()) break;
        }
        return true;
    } catch (const std::exception& e) {
        // An exception midway may leave some devices listed; they are dropped so that a failure
        // never returns a partial list.
        devices.clear();
        error = e.what();
    } catch (...) {
        devices.clear();
        error = "unknown error";
    }
    ofLogVerbose(kModule) << "device list failed: " << error;
    return false;
}

bool ofSoundStream::setup(const ofSoundStreamSettings& settings, std::string& error) {
    quietLibrariesOnce();
    close();
    error.clear();
    const ofSoundDevice* device = settings.getInDevice();
    if (settings.numInputChannels < 1 || !settings.getInListener()) {
        error = "no input channels or listener";
        return false;
    }
    try {
        const ofSoundDevice::Api api = device ? device->api : ofSoundDevice::Api::DEFAULT;
        impl_->audio = std::make_unique<RtAudio>(toRtApi(api));
        // With no device given, RtAudio picked the system itself. The actual one is recorded
        // because close treats JACK differently.
        impl_->api = api == ofSoundDevice::Api::DEFAULT ? apiOf(impl_->audio->getCurrentApi()) : api;
        impl_->audio->showWarnings(false);
        RtAudio::StreamParameters in;
        in.deviceId = device ? findDevice(*impl_->audio, *device) : impl_->audio->getDefaultInputDevice();
        in.nChannels = unsigned(settings.numInputChannels);
        RtAudio::StreamOptions options;
        options.numberOfBuffers = unsigned(std::max(1, settings.numBuffers));
        options.streamName = "Morvane";
        // Passed by address to openStream, which may replace it with the size the system grants;
        // bufferSize_ then takes the granted value.
        unsigned int frames = unsigned(std::max(16, settings.bufferSize));
        impl_->listener = settings.getInListener();
        impl_->channels = settings.numInputChannels;
        impl_->sampleRate = settings.sampleRate;
        // Taken before openStream so that an error reported while the device opens already counts
        // against this stream.
        impl_->errorCountAtOpen = gRuntimeErrorCount.load();
        // Starts the silence timer at the opening; otherwise a close before the first callback
        // would measure from a stale or zero stamp.
        impl_->lastCallbackNanos.store(steadyNanos(), std::memory_order_relaxed);
        impl_->audio->openStream(nullptr, &in, RTAUDIO_FLOAT32, unsigned(settings.sampleRate), &frames, &Impl::callback,
                                 impl_.get(), &options, &onRuntimeError);
        // This check and the one after startStream send a refusal that raised no exception down
        // the same failure path.
        if (!impl_->audio->isStreamOpen()) throw std::runtime_error("the device did not open");
        impl_->audio->startStream();
        if (!impl_->audio->isStreamRunning()) throw std::runtime_error("the stream did not start");
        sampleRate_ = int(impl_->audio->getStreamSampleRate());
        bufferSize_ = int(frames);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    // Releases whatever was reached before the failure, so a failed setup leaves the stream closed
    // and ready for another try.
    close();
    return false;
}

void ofSoundStream::stop() {
    if (!impl_->audio) return;
    try {
        // stopStream throws on some failures, and stop also runs from the destructor through
        // close, so nothing may escape here.
        if (impl_->audio->isStreamRunning()) impl_->audio->stopStream();
    } catch (...) {
        ofLogVerbose(kModule) << "stop failed";
    }
}

void ofSoundStream::close() {
    if (!impl_->audio) return;
    if (impl_->api == ofSoundDevice::Api::JACK && impl_->audio->isStreamOpen() && impl_->audio->isStreamRunning()) {
        // A running stream that stopped delivering, or that the library
        // reported an error on, may belong to a server that went away: the
        // library then closes it on a thread of its own. Wait for that
        // instead of closing it a second time or probing the server (either
        // call races the library's close inside the JACK client library).
        const int64_t quietNanos = steadyNanos() - impl_->lastCallbackNanos.load(std::memory_order_relaxed);
        const bool failed = gRuntimeErrorCount.load() != impl_->errorCountAtOpen;
        // Either sign is enough. At 256 frames and 44100 Hz a callback is due about every 6 ms, so
        // 250 ms of silence means some 43 were missed. When leaveToLibraryClose returns false, the
        // ordinary close below runs.
        if (failed || quietNanos > 250'000'000) {
            if (leaveToLibraryClose(impl_->audio, kModule)) {
                resetAfterClose();
                return;
            }
        }
    }
    stop();
    try {
        if (impl_->audio->isStreamOpen()) impl_->audio->closeStream();
    } catch (...) {
        ofLogVerbose(kModule) << "close failed";
    }
    // Reset even when closeStream threw, so a second close returns at once and the next setup
    // starts with a new RtAudio.
    impl_->audio.reset();
    resetAfterClose();
}

void ofSoundStream::resetAfterClose() {
    impl_->listener = nullptr;
    sampleRate_ = 0;
    bufferSize_ = 0;
}

bool ofSoundStream::isRunning() const {
    if (!impl_->audio) return false;
    if (gRuntimeErrorCount.load() != impl_->errorCountAtOpen) return false;
    try {
        // Reached only when no error has been counted since the opening; an exception from the
        // query is taken as not running.
        return impl_->audio->isStreamRunning();
    } catch (...) {
        return false;
    }
}

std::string ofSoundStream::getStreamError() const {
    // Empty unless an error was counted after this stream opened, so a message left by an earlier
    // stream is not reported.
    if (!impl_->audio || gRuntimeErrorCount.load() == impl_->errorCountAtOpen) return "";
    std::lock_guard<std::mutex> lock(gRuntimeErrorMutex);
    return gRuntimeError;
}
