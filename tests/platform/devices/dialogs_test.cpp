// Running the dialog program: exit statuses, signals, and pipes that no other
// child inherits.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/dialogs.h"

namespace {

TEST(RunProgram, StatusTellsExitSignalAndMissingProgramApart) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* program;
        int status;
        const char* output;
    };
    const Case cases[] = {
        {"prints and exits", {"-c", "printf 'a b'"}, "sh", 0, "a b"},
        {"exit status kept", {"-c", "exit 5"}, "sh", 5, ""},
        {"ended by a signal", {"-c", "kill -TERM $$"}, "sh", 128 + 15, ""},
        {"not installed", {}, "no-such-program-morvane", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 99;
        EXPECT_EQ(ofRunProgramForOutput(c.program, c.args, &status), c.output);
        EXPECT_EQ(status, c.status);
    }
}

// While one program runs (its pipe open), a second program started from
// another thread must not hold that pipe: it would keep the first reader
// waiting until the second ends. The second lists its own descriptors.
TEST(RunProgram, PipesAreNotInheritedByOtherChildren) {
    // Pipes this test process got from whoever started it are passed on
    // legitimately; only new ones count.
    std::set<std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        before.insert(std::filesystem::read_symlink(entry.path(), ec).string());
    }
    std::thread slow([] {
        int status = 0;
        ofRunProgramForOutput("sh", {"-c", "sleep 0.5"}, &status);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    int status = 0;
    const std::string listing = ofRunProgramForOutput("sh", {"-c", "ls -l /proc/$$/fd"}, &status);
    slow.join();
    ASSERT_EQ(status, 0);
    std::istringstream lines(listing);
    std::string line;
    int inherited = 0;
    while (std::getline(lines, line)) {
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        const size_t space = line.rfind(' ', arrow - 1);
        const int fd = std::stoi(line.substr(space + 1, arrow - space - 1));
        // 0 to 2 are the standard streams (1 is this call's own pipe).
        const std::string target = line.substr(arrow + 4);
        if (fd > 2 && target.rfind("pipe:", 0) == 0 && !before.count(target)) ++inherited;
    }
    EXPECT_EQ(inherited, 0) << listing;
}

}  // namespace
