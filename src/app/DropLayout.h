#pragma once
// Where dropped files land and how their paths are stored.

#include <string>
#include <vector>

#include <glm/vec2.hpp>

// Grid points for `count` dropped files, in the order given: the first at
// `first`; with two or more files, ceil(sqrt(count)) columns filled row by row,
// `step` apart.
std::vector<glm::vec2> dropGridPoints(size_t count, const glm::vec2& first, const glm::vec2& step);

// A dropped path as the graph stores it.
struct DroppedPath {
    std::string path;
    // The canonical path lies inside the canonical data folder; `path` is
    // then relative to it, with "/" separators.
    bool insideDataFolder = false;
};
// A path whose canonical form lies inside the canonical form of `dataFolder`
// becomes relative to it; any other path (including one that merely has
// "data" somewhere in it) is returned unchanged.
DroppedPath storedDropPath(const std::string& path, const std::string& dataFolder);
