#pragma once
// System open and save dialogs. They block the calling thread until the user
// answers, so the tool runs them on worker threads. On Linux they are zenity
// dialogs started with an argument vector (never through a shell); without
// zenity every dialog counts as cancelled.

#include <string>
#include <vector>

struct ofFileDialogResult {
    // True when the user chose a path.
    bool bSuccess = false;
    // The chosen path, absolute.
    std::string filePath;
    std::string fileName;

    const std::string& getPath() const { return filePath; }
    const std::string& getName() const { return fileName; }
};

ofFileDialogResult ofSystemLoadDialog(const std::string& windowTitle = "", bool folderSelection = false,
                                      const std::string& defaultPath = "");
ofFileDialogResult ofSystemSaveDialog(const std::string& defaultName, const std::string& messageName);

// Runs a program with these arguments (never through a shell) and returns
// what it printed on standard output. *status is its exit status, 128 plus the
// signal number when a signal ended it, and -1 only when it could not be
// started at all. The pipe is closed on exec, so programs started meanwhile
// by other threads do not hold it open.
std::string ofRunProgramForOutput(const std::string& program, const std::vector<std::string>& args, int* status);
