#pragma once
// A JACK client of the test process that plays a known signal from one
// output port, standing in for a microphone or a line input: Morvane lists it
// as an input device named after the client and records from its port.
// Runs on the JACK server this process points at (support/jack_server.h).

#include <functional>
#include <memory>
#include <string>

namespace morvane::test {

class JackSignal {
public:
    // Sample at `t` seconds from the start of playback; called on JACK's thread.
    using Signal = std::function<float(double t)>;

    // Registers the client with one output port "out"; plays `signal` once
    // started.
    JackSignal(const std::string& clientName, Signal signal);
    ~JackSignal();
    JackSignal(const JackSignal&) = delete;
    JackSignal& operator=(const JackSignal&) = delete;

    // Whether the client is registered and running.
    bool active() const;
    // Seconds played so far.
    double playedSeconds() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Signals with known analysis answers.
JackSignal::Signal jackTone(double hz, double amplitude);
// A 60 Hz kick decaying over about 60 ms, every `interval` seconds from `first`.
JackSignal::Signal jackClickTrack(double interval, double first = 0.25);

}  // namespace morvane::test
