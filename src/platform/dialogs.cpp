/*
 * Runs a child program, collects its standard output through a pipe, and builds the file dialogs
 * on top of that. The load and save functions only assemble zenity's arguments; runZenity turns
 * the exit status and printed path into a result, which stays unsuccessful unless the status is 0
 * and a path was printed.
 */
#include "platform/dialogs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/log.h"

extern char** environ;

std::string ofRunProgramForOutput(const std::string& program, const std::vector<std::string>& args, int* status) {
    // Set before anything can fail, so the early returns below report that nothing was started.
    if (status) *status = -1;
    int pipeFd[2];
    // Close-on-exec: only this child gets the write end (as its standard
    // output, which dup2 leaves open); a program started by another thread
    // at the same moment would otherwise keep the pipe open and this read
    // would wait for it to end.
    if (pipe2(pipeFd, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFd[1]);

    // The pointers borrow from program and args, which must stay unchanged until the spawn
    // returns; the null entry ends the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end, or the read loop would never see end of file.
    close(pipeFd[1]);
    std::string out;
    if (rc != 0) {
        close(pipeFd[0]);
        return out;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = read(pipeFd[0], buf, sizeof buf);
        if (n > 0) {
            out.append(buf, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    close(pipeFd[0]);
    // Waiting comes after the output is drained: a child blocked on a full pipe would never exit.
    // The wait also reaps the child, and is repeated when a signal interrupts it.
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (status) *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus) : -1;
    return out;
}

namespace {

ofFileDialogResult runZenity(const std::vector<std::string>& args) {
    ofFileDialogResult result;
    int status = -1;
    std::string out = ofRunProgramForOutput("zenity", args, &status);
    if (status == -1) {
        ofLogWarning("ofFileDialog") << "no dialog program (zenity) available: dialog cancelled";
        return result;
    }
    // Undoes the 128 offset added above: a status of 143 is logged as signal 15.
    if (status > 128 && status <= 128 + 64) {
        ofLogWarning("ofFileDialog") << "the dialog program was ended by signal " << (status - 128)
                                     << ": dialog cancelled";
        return result;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // Zenity exits with a nonzero status when the user cancels, so this is an ordinary outcome and
    // is not logged.
    if (status != 0 || out.empty()) return result;
    result.bSuccess = true;
    result.filePath = out;
    result.fileName = std::filesystem::path(out).filename().string();
    return result;
}

}  // namespace

ofFileDialogResult ofSystemLoadDialog(const std::string& windowTitle, bool folderSelection, const std::string& defaultPath) {
    std::vector<std::string> args = {"--file-selection"};
    if (!windowTitle.empty()) args.push_back("--title=" + windowTitle);
    if (folderSelection) args.push_back("--directory");
    if (!defaultPath.empty()) args.push_back("--filename=" + defaultPath);
    return runZenity(args);
}

ofFileDialogResult ofSystemSaveDialog(const std::string& defaultName, const std::string& messageName) {
    std::vector<std::string> args = {"--file-selection", "--save", "--confirm-overwrite"};
    if (!messageName.empty()) args.push_back("--title=" + messageName);
    if (!defaultName.empty()) args.push_back("--filename=" + defaultName);
    return runZenity(args);
}
