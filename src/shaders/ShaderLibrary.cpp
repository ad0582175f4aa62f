/*
 * Scans the shader folders into lists, lays the favourites over them and keeps track of the
 * selected shader. build() reads the disk and the favourites file, then runs
 * rebuildFavoritesFolder(), which ends by refreshing the row order. Toggling a favourite or
 * switching the display mode goes through the same rebuild without a new scan. The selection is a
 * pair of indices into the folder lists, and the favourites folder comes and goes at the front, so
 * each rebuild finds the selected shader again by its path.
 */
#include "shaders/ShaderLibrary.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/utils.h"
#include "platform/xml.h"

namespace {

// A .frag without an entry point is a fragment other shaders include; it is
// not offered as a box of its own.
bool isWholeShader(const std::string& text) {
    return text.size() >= 9 && text.find("void main") != std::string::npos;
}

// True when the text holds nothing but an optional XML declaration and blanks,
// which is what saving an empty list writes.
bool holdsNoElement(const std::string& text) {
    size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return true;
    // A lone declaration followed by blanks counts as empty. One that is never closed, or that has
    // other text after it, does not, so a damaged file is not taken for an empty list.
    if (text.compare(i, 5, "<?xml") == 0) {
        const size_t end = text.find("?>", i);
        if (end == std::string::npos) return false;
        return text.find_first_not_of(" \t\r\n", end + 2) == std::string::npos;
    }
    return false;
}

}  // namespace

// Appends the folder's shaders in sorted order. Subfolders are skipped, not entered, so the root
// scan does not list the shaders of the folders that build() scans by name.
void ShaderLibrary::scanFolder(ShaderFolder& folder) {
    ofDirectory dir;
    dir.listDir(folder.path);
    dir.sort();
    for (size_t i = 0; i < dir.size(); ++i) {
        const ofFile file = dir.getFile(i);
        if (file.isDirectory()) continue;
        // Relative to the data folder, so favourites and compositions do not
        // depend on where the data folder lives.
        const std::string path = folder.path + "/" + dir.getName(i);
        if (ofToLower(ofFilePath::getFileExt(path)) != "frag") continue;
        std::string text;
        ofReadFile(path, kMaxShaderFileBytes, text);
        if (!isWholeShader(text)) {
            ++hiddenCount;
            // Adds up over all the folders of one scan; build() sets it back to zero first.
            continue;
        }
        folder.shaders.push_back({ofFilePath::getBaseName(path), path, false});
    }
}

void ShaderLibrary::build() {
    folders.clear();
    hiddenCount = 0;
    ShaderFolder root{"root", "shaders", true, false, {}};
    scanFolder(root);
    if (!root.shaders.empty()) folders.push_back(std::move(root));
    for (const char* name : {"blending", "contrib", "generative", "imageprocessing"}) {
        ShaderFolder folder{name, std::string("shaders/") + name, false, false, {}};
        if (ofDirectory(folder.path).exists()) scanFolder(folder);
        if (!folder.shaders.empty()) folders.push_back(std::move(folder));
    }
    // Must come before the rebuild, which would otherwise use the old indices to look up a shader
    // in the newly scanned lists.
    selectedFolder = selectedShader = -1;
    loadFavorites();
    rebuildFavoritesFolder();
    ofConsole("Shader index: found " + std::to_string(folders.size()) + " folders");
    ofConsole("  total shaders: " + std::to_string(shaderCount()));
    if (hiddenCount > 0) ofConsole("  helper fragments hidden: " + std::to_string(hiddenCount));
}

bool ShaderLibrary::readFavoritesText(const std::string& text, std::vector<std::string>& out) {
    out.clear();
    ofXml xml;
    // Without the second check, the file that an empty list saves as could be refused and moved
    // aside at the next load.
    if (!xml.parse(text)) return holdsNoElement(text);
    for (const ofXml& hit : xml.find("/favorite")) {
        std::string value = hit.getValue();
        // A text of blanks alone reads as empty when written plainly; one
        // written as CDATA is no path either, and would not survive a save.
        if (value.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(std::move(value));
    }
    return true;
}

// The counterpart of readFavoritesText(): each path becomes a top-level element with no common
// parent, which is what the "/favorite" query looks for.
ofXml ShaderLibrary::favoritesDocument(const std::vector<std::string>& list) {
    ofXml xml;
    for (const std::string& path : list) xml.appendChild("favorite").set(path);
    return xml;
}

void ShaderLibrary::loadFavorites() {
    favorites.clear();
    const std::string file = ofToDataPath(kFavoritesFile);
    if (!ofFile::doesFileExist(file, false)) return;
    if (readFavoritesText(ofBufferFromFile(file, true).getText(), favorites)) return;
    // Keep the user's file for inspection; never overwrite it with an empty list.
    const std::string aside = ofKeepUnreadableFileAside(file, false);
    if (!aside.empty()) {
        ofLogWarning("ShaderLibrary") << kFavoritesFile << " could not be read; kept as " << aside;
    } else {
        ofLogWarning("ShaderLibrary") << kFavoritesFile << " could not be read nor moved aside";
    }
}

bool ShaderLibrary::saveFavorites() const {
    const bool ok = favoritesDocument(favorites).save(kFavoritesFile);
    if (!ok) ofLogError("ShaderLibrary") << "could not write " << kFavoritesFile;
    return ok;
}

void ShaderLibrary::toggleFavorite(const std::string& path) {
    const auto it = std::find(favorites.begin(), favorites.end(), path);
    if (it != favorites.end()) {
        favorites.erase(it);
    } else {
        favorites.push_back(path);
    }
    // A failed write is only logged; the change still holds in memory and shows in the rebuilt
    // folders.
    saveFavorites();
    rebuildFavoritesFolder();
}

void ShaderLibrary::rebuildFavoritesFolder() {
    // The path is copied before the folder list changes, because the erase and insert below shift
    // the indices.
    std::string rememberedPath;
    bool rememberedInFavorites = false;
    if (hasSelection()) {
        rememberedPath = folders[size_t(selectedFolder)].shaders[size_t(selectedShader)].path;
        rememberedInFavorites = folders[size_t(selectedFolder)].isFavorites;
    }
    if (!folders.empty() && folders.front().isFavorites) {
        // The favourites folder is built anew each time, so its open or closed state is carried
        // over here. It also outlasts the times when no such folder is shown.
        favoritesFolderExpanded = folders.front().expanded;
        folders.erase(folders.begin());
    }
    ShaderFolder favFolder{"favorites", "", favoritesFolderExpanded, true, {}};
    auto isFavorite = [this](const std::string& p) {
        return std::find(favorites.begin(), favorites.end(), p) != favorites.end();
    };
    for (ShaderFolder& folder : folders) {
        for (ShaderEntry& entry : folder.shaders) entry.favorite = isFavorite(entry.path);
    }
    // A favourite whose shader was not found by the scan gets no row but stays in the list, so the
    // next save still writes it.
    for (const std::string& path : favorites) {
        bool found = false;
        for (const ShaderFolder& folder : folders) {
            for (const ShaderEntry& entry : folder.shaders) {
                if (entry.path == path) {
                    favFolder.shaders.push_back({entry.name, entry.path, true});
                    found = true;
                    break;
                }
            }
            if (found) break;
        }
    }
    if (displayMode == 0 && !favFolder.shaders.empty()) folders.insert(folders.begin(), std::move(favFolder));

    selectedFolder = selectedShader = -1;
    if (!rememberedPath.empty()) {
        // The first pass searches only the kind of folder the selection was in, the second
        // searches all. A shader selected in the favourites folder and then removed from the
        // favourites is thus selected in its own folder. If neither pass finds the path, nothing
        // stays selected.
        for (int pass = 0; pass < 2 && selectedFolder < 0; ++pass) {
            for (size_t f = 0; f < folders.size() && selectedFolder < 0; ++f) {
                if (pass == 0 && folders[f].isFavorites != rememberedInFavorites) continue;
                for (size_t s = 0; s < folders[f].shaders.size(); ++s) {
                    if (folders[f].shaders[s].path == rememberedPath) {
                        selectedFolder = int32_t(f);
                        selectedShader = int32_t(s);
                        break;
                    }
                }
            }
        }
    }
    rebuildFolderRowIndices();
}

// Maps each row of a folder to an index into its shaders, which themselves keep their order, so
// selectedShader is not a row number. In mode 1, three shaders of which only the last is a
// favourite give the order 2, 0, 1; the stable partition keeps the scan order within both groups.
void ShaderLibrary::rebuildFolderRowIndices() {
    rowOrder.assign(folders.size(), {});
    for (size_t f = 0; f < folders.size(); ++f) {
        std::vector<int32_t>& order = rowOrder[f];
        for (size_t s = 0; s < folders[f].shaders.size(); ++s) order.push_back(int32_t(s));
        if (displayMode == 1 && !folders[f].isFavorites) {
            const auto& shaders = folders[f].shaders;
            std::stable_partition(order.begin(), order.end(),
                                  [&shaders](int32_t s) { return shaders[size_t(s)].favorite; });
        }
    }
}

void ShaderLibrary::switchDisplayMode() {
    displayMode = displayMode == 0 ? 1 : 0;
    // Whether the favourites folder exists depends on the mode, so the folders are rebuilt and not
    // just the row order.
    rebuildFavoritesFolder();
}

// The static empty list lets an index out of range return a valid reference. Any other result
// refers into rowOrder and must not be kept across a rebuild.
const std::vector<int32_t>& ShaderLibrary::folderRowIndices(int32_t folder) const {
    static const std::vector<int32_t> kNone;
    if (folder < 0 || size_t(folder) >= rowOrder.size()) return kNone;
    return rowOrder[size_t(folder)];
}

bool ShaderLibrary::hasSelection() const {
    return selectedFolder >= 0 && size_t(selectedFolder) < folders.size() && selectedShader >= 0 &&
           size_t(selectedShader) < folders[size_t(selectedFolder)].shaders.size();
}

// Points into the folder lists, so it is good only until the next rebuild or scan;
// selectedShaderPath() returns a copy that can be kept.
const ShaderEntry* ShaderLibrary::selectedEntry() const {
    return hasSelection() ? &folders[size_t(selectedFolder)].shaders[size_t(selectedShader)] : nullptr;
}

std::string ShaderLibrary::selectedShaderPath() const {
    const ShaderEntry* entry = selectedEntry();
    return entry ? entry->path : std::string();
}

int32_t ShaderLibrary::shaderCount() const {
    int32_t n = 0;
    for (const ShaderFolder& folder : folders) {
        if (!folder.isFavorites) n += int32_t(folder.shaders.size());
    }
    return n;
}
