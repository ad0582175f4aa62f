/*
 * Turns box parameters into what the panels lay out and fits texts into a width. Parameters are
 * recognised by name alone: one scan maps the corner names to list indices, and the corner points
 * are read through those indices only when none is missing. The text helpers share one measuring
 * function passed by the caller, and wrapping falls back on the dot-cutting helper for a word too
 * wide for a line. The group label walks the box tree by index and checks each step.
 */
#include "graph/PanelGeometry.h"

#include "composition/RKbox_preset.h"
#include "graph/BoxParameterList.h"
#include "graph/RKbox.h"
#include "graph/rk_constants.h"

namespace {

// The order is the layout of CornerParamIndices: x before y for each corner, feather last at index
// 8. cornerValues() relies on these pairs.
constexpr std::array<const char*, 9> kCornerNames{"top_left_x",     "top_left_y",     "top_right_x",
                                                  "top_right_y",    "bottom_right_x", "bottom_right_y",
                                                  "bottom_left_x",  "bottom_left_y",  "feather"};

}  // namespace

int32_t transformParamRank(const std::string& name) {
    if (isScaleRatioName(name)) return 0;
    if (name == "scalex") return 1;
    if (name == "scaley") return 2;
    if (name == "offsetx") return 3;
    if (name == "offsety") return 4;
    return 1000;
}

bool hasMediaTransport(const RKbox* box) {
    if (!box) return false;
    const int32_t kind = box->getTipo();
    return kind == int32_t(BoxKind::image) || kind == int32_t(BoxKind::video) || kind == int32_t(BoxKind::paint);
}

bool isMediaTransportParam(const RKbox* box, const std::string& name) {
    return hasMediaTransport(box) && (name == "strech" || name == "speed" || name == "position" || name == "play");
}

int32_t layerIndexOfParameter(const std::string& name) {
    // The shortest match has eight characters, so something must follow the underscore: "layer3_x"
    // gives 2, "layer3_" gives -1.
    if (name.size() < 8 || name.compare(0, 5, "layer") != 0 || name[6] != '_') return -1;
    const char digit = name[5];
    return digit >= '1' && digit <= '4' ? int32_t(digit - '1') : -1;
}

bool CornerParamIndices::isComplete() const {
    for (int32_t index : indices) {
        if (index < 0) return false;
    }
    return true;
}

CornerParamIndices findCornerParamIndices(const BoxParameterList* parameters) {
    CornerParamIndices found;
    if (!parameters) return found;
    for (int32_t i = 0; i < parameters->size(); ++i) {
        const std::string& name = parameters->getParameter(i).name;
        for (size_t k = 0; k < kCornerNames.size(); ++k) {
            if (name == kCornerNames[k]) found.indices[k] = i;
        }
    }
    return found;
}

std::array<glm::vec2, 4> cornerValues(const BoxParameterList* parameters) {
    std::array<glm::vec2, 4> corners{};
    const CornerParamIndices found = findCornerParamIndices(parameters);
    if (!found.isComplete()) return corners;
    for (size_t c = 0; c < corners.size(); ++c) {
        // Corner c reads entries 2c and 2c + 1, so the bottom right corner, c = 2, reads entries 4
        // and 5.
        corners[c] = {parameters->getValue(found.indices[2 * c]), parameters->getValue(found.indices[2 * c + 1])};
    }
    return corners;
}

float themeTextWidth(const std::string& text) { return p_font.isLoaded() ? p_font.stringWidth(text) : 0.0f; }

std::string fitTextWithDots(const std::string& text, float width, const TextMeasure& measure) {
    // Written as a negation so that a NaN width also gives an empty text.
    if (!(width > 0.0f)) return std::string();
    return fitTextToWidth(text, width, "..", measure, /*keepOneCharacter=*/true).text;
}

std::string groupPathLabel(const std::vector<int32_t>& groupPath, const std::vector<RKbox*>& rootBoxes,
                           int32_t depth) {
    if (depth == 0) return "MAIN";
    if (depth < 0 || depth > int32_t(groupPath.size())) return "?";
    const std::vector<RKbox*>* list = &rootBoxes;
    // For the path {2, 0} and depth 2, step 0 takes root box 2, which must be a preset, and step 1
    // returns the name of its child 0.
    for (int32_t step = 0; step < depth; ++step) {
        const int32_t index = groupPath[size_t(step)];
        if (index < 0 || index >= int32_t(list->size()) || !(*list)[size_t(index)]) return "?";
        RKbox* box = (*list)[size_t(index)];
        if (step == depth - 1) return box->nombre;
        auto* preset = dynamic_cast<RKbox_preset*>(box);
        if (!preset) return "?";
        list = &preset->children;
    }
    return "?";
}

std::vector<std::string> wrapTextToWidth(const std::string& text, float width, const TextMeasure& measure) {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        const size_t blank = text.find(' ', start);
        const std::string word = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        start = blank == std::string::npos ? text.size() : blank + 1;
        // Blanks in a row give empty words; dropping them leaves single blanks between words.
        if (word.empty()) continue;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (measure(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        // The word that did not fit opens the next line. If it is cut, it still stays the current
        // line, so a following word joins it when both fit.
        line = measure(word) <= width ? word : fitTextWithDots(word, width, measure);
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}
