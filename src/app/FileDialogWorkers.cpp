/*
 * Runs the system's file dialogs on worker threads so the main thread never blocks on them. Each
 * start refuses while its thread runs, joins the finished one, resets the flags and launches the
 * thread. The worker shows the dialog, stores the path and raises a flag last.
 */
#include "app/FileDialogWorkers.h"

#include "graph/rk_constants.h"
#include "platform/dialogs.h"
#include "platform/log.h"

OpenFileKind classifyOpenedPath(const std::string& path, OpenFileKind previous) {
    // Looks at the whole path, case-sensitively, so the order of the tests decides:
    // "/a.frag/b.png" is a shader.
    auto has = [&path](const char* text) { return path.find(text) != std::string::npos; };
    if (has(".frag")) {
        ofConsole("LOAD SHADER");
        return OpenFileKind::Shader;
    }
    if (has(".xml")) {
        ofConsole("LOAD SAVEFILE");
        return OpenFileKind::Composition;
    }
    if (has(".png") || has(".jpg") || has(".JPEG")) {
        ofConsole("LOAD IMAGE FILE");
        return OpenFileKind::Image;
    }
    for (const char* ext : {".mov", ".mkv", ".mp4", ".flv", ".vob", ".avi"}) {
        if (has(ext)) return OpenFileKind::Video;
    }
    return previous;
}

bool OpenLoader::start() {
    if (isThreadRunning()) return false;
    waitForThread(false);
    // Relaxed order is enough here, because the worker that sets the flag has not been started
    // yet.
    ready.store(false, std::memory_order_relaxed);
    setFileDialogOpen(true);
    startThread();
    return true;
}

void OpenLoader::threadedFunction() {
    const ofFileDialogResult result = ofSystemLoadDialog("Load file", false);
    if (result.bSuccess) {
        path = result.getPath();
        ofConsole("path " + path);
        // The old kind goes in as the fallback, so a file with no known extension keeps the kind
        // of the previous choice.
        kind = classifyOpenedPath(path, kind);
        ready.store(true, std::memory_order_release);
    }
    // Reached on success and on cancel alike; after a cancel, path and kind keep their old values
    // and ready stays false.
    setFileDialogOpen(false);
}

std::string dialogSafeFileName(const std::string& name) {
    std::string safe;
    for (const char c : name) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would count as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 32 || byte == 127) continue;
        safe.push_back(c);
    }
    return safe;
}

bool SaveAsSaver::start(const std::string& name, const std::string& title, const std::string& folder) {
    if (isThreadRunning()) return false;
    // A finished earlier run must be joined before the thread is started again.
    waitForThread(false);
    defaultName = dialogSafeFileName(name);
    defaultFolder = folder;
    message = title;
    ready.store(false, std::memory_order_relaxed);
    cancelled.store(false, std::memory_order_relaxed);
    setFileDialogOpen(true);
    startThread();
    return true;
}

void SaveAsSaver::threadedFunction() {
    // A default with a folder opens the dialog in that folder.
    const std::string offered = defaultFolder.empty() ? defaultName : defaultFolder + "/" + defaultName;
    // Folder "/work" and name "a.xml" offer "/work/a.xml".
    const ofFileDialogResult result = ofSystemSaveDialog(offered, message);
    if (result.bSuccess && !result.getPath().empty()) {
        path = result.getPath();
        ofConsole("path " + path);
        ready.store(true, std::memory_order_release);
    } else {
        // Exactly one of the two flags is raised per run, so the main thread can tell a cancel
        // from a dialog still open.
        cancelled.store(true, std::memory_order_release);
    }
    setFileDialogOpen(false);
}

bool FileChooser::start(const std::string& dialogTitle) {
    if (isThreadRunning()) return false;
    waitForThread(false);
    title = dialogTitle;
    ready.store(false, std::memory_order_relaxed);
    setFileDialogOpen(true);
    startThread();
    return true;
}

void FileChooser::threadedFunction() {
    const ofFileDialogResult result = ofSystemLoadDialog(title, false);
    // Success with an empty path is treated like a cancel.
    if (result.bSuccess && !result.getPath().empty()) {
        path = result.getPath();
        ready.store(true, std::memory_order_release);
    }
    setFileDialogOpen(false);
}
