/*
 * Collects the folders the program saves into as one sorted list of absolute paths without
 * repeats, then runs the temporary-file sweep on those that exist and adds up the counts.
 */
#include "app/StaleSaveTemps.h"

#include <algorithm>

#include "platform/files.h"

std::vector<std::string> ownSaveFolders(const std::vector<std::string>& savedFiles) {
    std::vector<std::string> folders = {"", "savefiles", "exportimgs", "data/groups", "shaders"};
    if (ofDirectory::doesDirectoryExist("shaders")) {
        ofDirectory shaders;
        shaders.listDir("shaders");
        for (const ofFile& entry : shaders) {
            if (entry.isDirectory()) folders.push_back(entry.path());
        }
    }
    for (const std::string& file : savedFiles) {
        if (!file.empty()) folders.push_back(ofFilePath::getEnclosingDirectory(file));
    }
    // unique drops only neighbours, so the paths are first brought to one absolute form with a
    // trailing slash and sorted.
    for (std::string& folder : folders) folder = ofFilePath::addTrailingSlash(ofToDataPath(folder, true));
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    return folders;
}

size_t removeStaleSaveTemps(const std::vector<std::string>& folders) {
    size_t removed = 0;
    for (const std::string& folder : folders) {
        if (ofDirectory::doesDirectoryExist(folder, false)) removed += ofRemoveStaleWriteTemps(folder);
    }
    return removed;
}
