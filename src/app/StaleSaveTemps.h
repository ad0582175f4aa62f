#pragma once
// The start-up sweep of temporary files that saves killed mid-write left in
// the folders the program saves into by itself (each can be as large as a
// composition). Other folders are never looked at.

#include <string>
#include <vector>

// The data folder itself (settings, keymap, favourites, palette), the save,
// export and group folders, the shader library folders, and the folders of
// the given files (the session and the default composition).
std::vector<std::string> ownSaveFolders(const std::vector<std::string>& savedFiles);
// ofRemoveStaleWriteTemps on each folder; returns the total removed.
size_t removeStaleSaveTemps(const std::vector<std::string>& folders);
