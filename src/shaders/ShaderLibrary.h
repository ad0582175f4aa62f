#pragma once
// The catalogue behind the IMPORT screen: the .frag files of the library
// folder and four of its subfolders, the favourites kept in
// shader_favorites.xml, the order each folder lists its shaders in and the
// selected shader, which survives every rebuild of the favourites.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/xml.h"

struct ShaderEntry {
    std::string name;  // file name without extension
    std::string path;  // as the directory listing gives it; also the favourites key
    bool favorite = false;
};

struct ShaderFolder {
    std::string name;
    std::string path;
    bool expanded = false;
    bool isFavorites = false;
    std::vector<ShaderEntry> shaders;
};

class ShaderLibrary {
public:
    static constexpr const char* kFavoritesFile = "shader_favorites.xml";

    // Scans "shaders" under the data folder, resets the selection, reads the
    // favourites and rebuilds the favourites folder; prints the index lines.
    void build();
    bool empty() const { return folders.empty(); }

    // Reads the favourites file. A file that exists but does not parse is
    // renamed aside (so the next save does not overwrite what the user had)
    // and the list starts empty.
    void loadFavorites();
    // Writes the list atomically; false when the write failed.
    bool saveFavorites() const;
    // The favourites file's text read into a list: the texts of the top-level
    // "favorite" elements in order, empty ones skipped. False when the text is
    // not XML; a text holding no element at all (what an empty list saves as)
    // reads as an empty list.
    static bool readFavoritesText(const std::string& text, std::vector<std::string>& out);
    // The document the favourites file holds for a list.
    static ofXml favoritesDocument(const std::vector<std::string>& list);
    void toggleFavorite(const std::string& path);
    void rebuildFavoritesFolder();
    void rebuildFolderRowIndices();
    void switchDisplayMode();
    const std::vector<int32_t>& folderRowIndices(int32_t folder) const;

    bool hasSelection() const;
    std::string selectedShaderPath() const;
    const ShaderEntry* selectedEntry() const;
    // Shaders of every folder except the favourites folder.
    int32_t shaderCount() const;

    std::vector<ShaderFolder> folders;
    int32_t selectedFolder = -1;
    int32_t selectedShader = -1;
    std::vector<std::string> favorites;
    int32_t displayMode = 0;  // 0 favourites at the top, 1 inside their folders
    bool favoritesFolderExpanded = true;
    std::vector<std::vector<int32_t>> rowOrder;
    // Hidden helper fragments of the last scan.
    int32_t hiddenCount = 0;

private:
    void scanFolder(ShaderFolder& folder);
};
