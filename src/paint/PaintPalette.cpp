/*
 * Loads, checks, writes and merges a small colour palette kept as XML. The functions hold no
 * state: the caller keeps the last synced list and its own list, reads the file again, and passes
 * all three to the merge before writing the result. Reading and the unreadable check run the same
 * existence, size and parse tests in the same order, so an empty read can be told apart from a
 * file that is there but unusable.
 */
#include "paint/PaintPalette.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>

#include "paint/editor/PaintColour.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/utils.h"
#include "platform/xml.h"

namespace {

// Infinities and NaN become 0 rather than the nearest end; clamp alone would pass NaN through.
float unit(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

std::vector<ofFloatColor> readPaintPaletteFile(const std::string& path) {
    std::vector<ofFloatColor> colours;
    if (!ofFile::doesFileExist(path, false)) return colours;
    if (ofFile(path, ofFile::Reference).getSize() > kPaintPaletteMaxBytes) {
        ofLogWarning("paint") << "the palette file " << path << " is larger than 64 KB; not read";
        return colours;
    }
    ofXml xml;
    if (!xml.load(path)) return colours;
    for (const ofXml& row : xml.getChildren("color")) {
        std::istringstream in(row.getValue());
        // The classic locale fixes the decimal point as '.', whatever global locale the program
        // runs under.
        in.imbue(std::locale::classic());
        float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        int read = 0;
        while (read < 4 && (in >> c[read])) ++read;
        if (read < 4) continue;
        colours.emplace_back(unit(c[0]), unit(c[1]), unit(c[2]), unit(c[3]));
        if (colours.size() >= kPaintPaletteMax) break;
    }
    return colours;
}

bool isUnreadablePaintPaletteFile(const std::string& path) {
    if (!ofFile::doesFileExist(path, false)) return false;
    if (ofFile(path, ofFile::Reference).getSize() > kPaintPaletteMaxBytes) return true;
    ofXml xml;
    return !xml.load(path);
}

bool writePaintPaletteFile(const std::string& path, const std::vector<ofFloatColor>& colours) {
    ofXml xml;
    for (const ofFloatColor& c : colours) {
        xml.appendChild("color").set(ofToString(c.r, 5) + " " + ofToString(c.g, 5) + " " + ofToString(c.b, 5) + " " +
                                     ofToString(c.a, 5));
    }
    return xml.save(path);
}

// Example: base {A, B}, mine {B, C} and onDisk {A, B, D} give {B, D, C}: A was removed here, D
// came from elsewhere and C was added here.
std::vector<ofFloatColor> mergePaintPalette(const std::vector<ofFloatColor>& base,
                                            const std::vector<ofFloatColor>& mine,
                                            const std::vector<ofFloatColor>& onDisk,
                                            std::vector<ofFloatColor>* dropped) {
    const auto holds = [](const std::vector<ofFloatColor>& list, const ofFloatColor& c) {
        return std::any_of(list.begin(), list.end(), [&](const ofFloatColor& e) { return samePaletteColour(e, c); });
    };
    std::vector<ofFloatColor> merged;
    for (const ofFloatColor& c : onDisk) {
        const bool removedHere = holds(base, c) && !holds(mine, c);
        if (!removedHere && !holds(merged, c)) merged.push_back(c);
    }
    for (const ofFloatColor& c : mine) {
        const bool addedHere = !holds(base, c);
        if (addedHere && !holds(merged, c)) merged.push_back(c);
    }
    if (dropped) dropped->clear();
    if (merged.size() > kPaintPaletteMax) {
        const auto firstKept = merged.end() - std::ptrdiff_t(kPaintPaletteMax);
        // Copied out before the erase, which shifts the elements that firstKept refers to. With 18
        // merged colours and a limit of 16, the first two land here.
        if (dropped) dropped->assign(merged.begin(), firstKept);
        merged.erase(merged.begin(), firstKept);
    }
    return merged;
}
