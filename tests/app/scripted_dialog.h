#pragma once
// A dialog program named zenity, first on PATH while alive, that records its
// arguments one a line and answers with the path given to answer() (or
// cancels when there is none): the tests' stand-in for the user at a system
// dialog. Dialogs run it through the same argument vector as the real one.
// Between hold() and release() it stays open, like a user still choosing.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_paths.h"

namespace morvane::test {

class ScriptedDialog {
public:
    ScriptedDialog() {
        namespace fs = std::filesystem;
        dir_ = makeScratchDir("scripted-dialog");
        const fs::path script = dir_ / "zenity";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s\\n' \"$@\" > \"" << (dir_ / "args").string() << "\"\n"
                                 "while [ -f \"" << (dir_ / "hold").string() << "\" ]; do sleep 0.02; done\n"
                                 "if [ -f \"" << (dir_ / "answer").string() << "\" ]; then cat \""
                              << (dir_ / "answer").string() << "\"; exit 0; fi\n"
                                 "exit 1\n";
        fs::permissions(script, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        setenv("PATH", (dir_.string() + ":" + savedPath_).c_str(), 1);
    }
    ~ScriptedDialog() {
        release();
        setenv("PATH", savedPath_.c_str(), 1);
    }
    ScriptedDialog(const ScriptedDialog&) = delete;
    ScriptedDialog& operator=(const ScriptedDialog&) = delete;

    void answer(const std::string& path) { std::ofstream(dir_ / "answer") << path << "\n"; }
    void cancel() { std::filesystem::remove(dir_ / "answer"); }
    // While held, a dialog stays open and answers only after release().
    void hold() { std::ofstream(dir_ / "hold") << "\n"; }
    void release() { std::filesystem::remove(dir_ / "hold"); }
    // The arguments of the last run.
    std::vector<std::string> args() const {
        std::ifstream in(dir_ / "args");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

private:
    std::filesystem::path dir_;
    std::string savedPath_;
};

}  // namespace morvane::test
