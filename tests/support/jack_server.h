#pragma once
// A JACK server with the dummy driver for tests that send real MIDI. Each
// instance runs its own server under a name no running server has, and
// points this process's JACK clients at it (JACK_DEFAULT_SERVER), so test
// binaries running at the same time never share a server. The server is
// stopped by its process id when the object goes.

#include <string>
#include <sys/types.h>

namespace morvane::test {

class JackServer {
public:
    // Starts jackd, cycling every `periodFrames` frames at 48 kHz, and waits
    // (at most a few seconds) until it answers. A client late for a cycle
    // loses that cycle's audio: a longer period leaves a loaded machine more
    // room, a shorter one delivers MIDI sooner.
    explicit JackServer(int periodFrames = 256);
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Whether the server answered in time.
    bool running() const { return running_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    pid_t pid_ = -1;
    bool running_ = false;
};

}  // namespace morvane::test
