#pragma once
// Helpers for tests that talk OSC over loopback: a free port, raw datagrams,
// and outside peers (liblo's oscsend and oscdump) run by process id.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/osc.h"

extern char** environ;

namespace morvane::test {

// Waits until the receiver has a message, for at most ten seconds: a loaded
// machine may take long to deliver, and a message on time returns at once.
inline bool waitForMessage(ofxOscReceiver& r, ofxOscMessage& m) {
    for (int i = 0; i < 2000; ++i) {
        if (r.getNextMessage(m)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A free loopback port, found by binding port 0.
inline int freePort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// One datagram to 127.0.0.1:port from a socket of its own.
inline void sendRaw(int port, const std::vector<char>& bytes) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(fd);
}

// A program run with an argument vector, its standard output on a pipe;
// killed by its process id when the test ends.
struct Peer {
    pid_t pid = -1;
    int out = -1;
    explicit Peer(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out = fds[0];
    }
    ~Peer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
    int wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The first line of output holding `needle`, or empty when none came
    // within `wait`. Output read without a match is kept for the next call.
    std::string text;
    std::string lineWith(const std::string& needle, std::chrono::milliseconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char buf[512];
            const ssize_t n = read(out, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, size_t(n));
            const size_t at = text.find(needle);
            if (at != std::string::npos) {
                const size_t begin = text.rfind('\n', at);
                const size_t end = text.find('\n', at);
                return text.substr(begin == std::string::npos ? 0 : begin + 1, end - begin - 1);
            }
        }
        return {};
    }
};

}  // namespace morvane::test
