#include "app/FileDialogWorkers.h"

#include "graph/rk_constants.h"
#include "platform/dialogs.h"
#include "platform/log.h"

OpenFileKind classifyOpenedPath(const std::string& path, OpenFileKind previous) {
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

void OpenLoader::threadedFunction() {
    const ofFileDialogResult result = ofSystemLoadDialog("Load file", false);
    if (result.bSuccess) {
        path = result.getPath();
        ofConsole("path " + path);
        kind = classifyOpenedPath(path, kind);
        ready.store(true, std::memory_order_release);
    }
    setFileDialogOpen(false);
}

void SaveAsSaver::threadedFunction() {
    const ofFileDialogResult result = ofSystemSaveDialog("data.xml", "Save");
    if (result.bSuccess) {
        path = result.getPath();
        ofConsole("path " + path);
        ready.store(true, std::memory_order_release);
    }
    setFileDialogOpen(false);
}
