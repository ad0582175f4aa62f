// shader_favorites.xml as the IMPORT screen reads it, then the list written
// back and read again: what the program saves must read back as the same list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shaders/ShaderLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> favorites;
    if (!ShaderLibrary::readFavoritesText(std::string(reinterpret_cast<const char*>(data), size), favorites)) {
        return 0;
    }
    const std::string saved = ShaderLibrary::favoritesDocument(favorites).toString();
    std::vector<std::string> again;
    if (!ShaderLibrary::readFavoritesText(saved, again) || again != favorites) __builtin_trap();
    return 0;
}
