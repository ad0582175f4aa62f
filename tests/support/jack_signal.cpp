/*
 * Feeds a function of time into a JACK output port. The constructor opens the client and starts
 * the callback, which JACK runs on its own thread, evaluating the signal once per frame. An atomic
 * frame counter gives both the signal its time and other threads the time played. A null client
 * marks a failed start.
 */
#include "support/jack_signal.h"

#include <jack/jack.h>

#include <atomic>
#include <cmath>

namespace morvane::test {

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

struct JackSignal::Impl {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    Signal signal;
    double rate = 48000.0;
    std::atomic<uint64_t> frames{0};

    static int process(jack_nframes_t n, void* self) {
        Impl& impl = *static_cast<Impl*>(self);
        auto* out = static_cast<float*>(jack_port_get_buffer(impl.port, n));
        // Only this callback writes the counter, so a separate load and store lose no update. At
        // 48000 Hz, frame 24000 is computed for t = 0.5.
        const uint64_t start = impl.frames.load(std::memory_order_relaxed);
        for (jack_nframes_t i = 0; i < n; ++i) out[i] = impl.signal(double(start + i) / impl.rate);
        impl.frames.store(start + n, std::memory_order_relaxed);
        return 0;
    }
};

JackSignal::JackSignal(const std::string& clientName, Signal signal) : impl_(std::make_unique<Impl>()) {
    impl_->signal = std::move(signal);
    jack_status_t status{};
    impl_->client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!impl_->client) return;
    impl_->rate = double(jack_get_sample_rate(impl_->client));
    impl_->port = jack_port_register(impl_->client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    // The callback reads the signal, rate and port, so activation comes after all three are set.
    if (!impl_->port || jack_set_process_callback(impl_->client, &Impl::process, impl_.get()) != 0 ||
        jack_activate(impl_->client) != 0) {
        jack_client_close(impl_->client);
        impl_->client = nullptr;
    }
}

JackSignal::~JackSignal() {
    if (impl_->client) {
        jack_deactivate(impl_->client);
        jack_client_close(impl_->client);
    }
}

bool JackSignal::active() const { return impl_->client != nullptr; }

double JackSignal::playedSeconds() const { return double(impl_->frames.load()) / impl_->rate; }

JackSignal::Signal jackTone(double hz, double amplitude) {
    return [=](double t) { return float(amplitude * std::sin(2.0 * kPi * hz * t)); };
}

JackSignal::Signal jackClickTrack(double interval, double first) {
    return [=](double t) {
        if (t < first) return 0.0f;
        // With interval 0.5 and first 0.25, t = 0.9 gives 0.15, still inside a click. The cut at
        // 0.2 falls after 12 full cycles of 60 Hz, with the envelope down to e^-8.
        const double since = std::fmod(t - first, interval);
        if (since >= 0.2) return 0.0f;
        return float(0.9 * std::exp(-since * 40.0) * std::sin(2.0 * kPi * 60.0 * since));
    };
}

}  // namespace morvane::test
