#include "support/jack_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace morvane::test {

namespace {

// Runs a program with an argument vector (no shell), output discarded.
pid_t spawnQuiet(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for a child at most `timeout`; true when it ended. Its status is ignored.
bool waitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || r < 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool runsToSuccess(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
    const pid_t pid = spawnQuiet(args);
    if (pid < 0) return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitFor(pid, std::chrono::milliseconds(1000));
    return false;
}

}  // namespace

// JACK keeps one registry of servers per machine with room for only a few
// names, and frees the slot of a server that died only when a server of the
// same name starts again. So the servers take their names from a small pool:
// a name whose server is still alive elsewhere is skipped, and a dead one's
// slot is taken back instead of filling the registry with one name per run.
JackServer::JackServer(int periodFrames) {
    constexpr int kNames = 6;
    // No server may be started on demand by a client: only this one.
    setenv("JACK_NO_START_SERVER", "1", 1);
    const int first = int(getpid() % kNames);
    for (int attempt = 0; attempt < kNames && !running_; ++attempt) {
        name_ = "morvane-test-" + std::to_string((first + attempt) % kNames);
        pid_ = spawnQuiet(
            {"jackd", "-n", name_, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", std::to_string(periodFrames)});
        if (pid_ < 0) return;
        // Ours may refuse the name at once (its server lives elsewhere) or find
        // the registry full: then it ends, and the next name is tried.
        bool answered = false;
        bool oursAlive = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!answered && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) != 0) {
                oursAlive = false;
                break;
            }
            answered = runsToSuccess({"jack_wait", "-s", name_, "-w", "-t", "1"}, std::chrono::milliseconds(3000));
        }
        // A server answering under this name is another process's when ours
        // refused the name: ours must still be running to count.
        if (answered) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            int status = 0;
            oursAlive = waitpid(pid_, &status, WNOHANG) == 0;
        }
        if (answered && oursAlive) {
            running_ = true;
            setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
            return;
        }
        if (oursAlive) {
            kill(pid_, SIGKILL);
            waitFor(pid_, std::chrono::milliseconds(2000));
        }
        pid_ = -1;
    }
}

JackServer::~JackServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        if (!waitFor(pid_, std::chrono::milliseconds(5000))) {
            kill(pid_, SIGKILL);
            waitFor(pid_, std::chrono::milliseconds(2000));
        }
    }
    unsetenv("JACK_DEFAULT_SERVER");
}

}  // namespace morvane::test
