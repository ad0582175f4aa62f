#pragma once
// The process's sound output: one stream on the default output device (the
// first sound system RtAudio finds with one, JACK when a server runs), shared
// by every user, opened when the first asks for it and closed when the last
// lets go. Its callback adds up the sound of every ring it was given.
//
// Main thread, except the callback (the sound system's thread).

#include <cstdint>
#include <memory>
#include <string>

class SoundRing;

class SoundOutput {
public:
    // The shared output, opened when none is. When no output can be opened,
    // returns null and sets `why` ("No sound output device", or why the
    // stream failed); such a failure is remembered for a few seconds, so a
    // run of loads does not probe the sound system each time.
    static std::shared_ptr<SoundOutput> acquire(std::string& why);

    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    unsigned sampleRate() const;
    unsigned channels() const;
    const std::string& deviceName() const;
    // False once the stream stopped on its own (the sound server went away).
    bool running() const;

    // From the next callback on, the ring's sound is played.
    void add(std::shared_ptr<SoundRing> ring);
    // After it returns the ring is never read again by this output.
    void remove(const SoundRing* ring);

    class Stream;

private:
    explicit SoundOutput(std::unique_ptr<Stream> stream);
    std::unique_ptr<Stream> stream_;
};
