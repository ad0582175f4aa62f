/*
 * Breaks text into lines that fit a width, with the measuring passed in so that the wrap itself
 * does not depend on a font.
 */
#include "paint/editor/PaintHelpRows.h"

#include <sstream>

#include "graph/rk_constants.h"

std::vector<std::string> wrapWords(const std::string& text, float maxWidth,
                                   const std::function<float(const std::string&)>& measure) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string word;
    std::string line;
    while (in >> word) {
        if (line.empty()) {
            line = word;
            continue;
        }
        const std::string candidate = line + " " + word;
        // The joined line is measured whole, and an exact fit stays. At one unit per character and
        // width 5, "ab cd ef" gives "ab cd" and "ef".
        if (measure(candidate) > maxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> wrapTextToWidth(const std::string& text, float maxWidth) {
    return wrapWords(text, maxWidth, [](const std::string& s) { return small_font.stringWidth(s); });
}
