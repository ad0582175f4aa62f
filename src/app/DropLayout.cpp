/*
 * Lays out dropped files on a near-square grid and turns a path inside the data folder into a
 * relative one, falling back to the path as given whenever that fails.
 */
#include "app/DropLayout.h"

#include <cmath>
#include <filesystem>
#include <system_error>

std::vector<glm::vec2> dropGridPoints(size_t count, const glm::vec2& first, const glm::vec2& step) {
    std::vector<glm::vec2> points;
    points.reserve(count);
    // Five files give ceil(2.24) = 3 columns, so rows of three and two.
    const size_t columns = count >= 2 ? size_t(std::ceil(std::sqrt(double(count)))) : 1;
    glm::vec2 at = first;
    for (size_t i = 0; i < count; ++i) {
        if (count >= 2 && i > 0 && i % columns == 0) {
            at.x = first.x;
            at.y += step.y;
        }
        points.push_back(at);
        at.x += step.x;
    }
    return points;
}

DroppedPath storedDropPath(const std::string& path, const std::string& dataFolder) {
    namespace fs = std::filesystem;
    DroppedPath result{path, false};
    if (path.empty() || dataFolder.empty()) return result;
    std::error_code error;
    // The weak form also accepts a path whose last parts don't exist.
    const fs::path file = fs::weakly_canonical(fs::path(path), error);
    if (error) return result;
    const fs::path root = fs::weakly_canonical(fs::path(dataFolder), error);
    if (error || root.empty()) return result;

    // Component by component, so that "data2/x" is not taken for "data/x".
    auto r = root.begin();
    auto f = file.begin();
    for (; r != root.end(); ++r, ++f) {
        // weakly_canonical keeps a trailing separator as an empty last component.
        if (r->empty() && std::next(r) == root.end()) break;
        // Running out of file components first means the path lies above the data folder.
        if (f == file.end() || *r != *f) return result;
    }
    fs::path relative;
    for (; f != file.end(); ++f) relative /= *f;
    // Nothing is left when the path is the data folder itself, so it stays as given.
    if (relative.empty()) return result;
    result.path = relative.generic_string();
    result.insideDataFolder = true;
    return result;
}
