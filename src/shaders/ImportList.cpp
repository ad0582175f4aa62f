/*
 * Lays out the shader import panel and turns the library's folders into a flat list of header and
 * shader rows, which the scrolling and selection code then works on. Rows are built first without
 * a position; cutting them to the visible part gives them their rectangles. Scroll positions are
 * row indices rather than pixels, so they must be clamped again whenever a search or a folder
 * change alters the rows.
 */
#include "shaders/ImportList.h"

#include <algorithm>
#include <cmath>

#include "platform/utils.h"
#include "shaders/ShaderLibrary.h"

namespace {
constexpr float kHeaderHeight = 19.0f;
constexpr float kShaderRowHeight = 18.0f;
}  // namespace

ImportLayout importLayoutFor(float W, float H) {
    const float P = std::max(W * 0.5f - 34.0f, 300.0f);
    const float Q = std::max(H - 74.0f, 420.0f);
    const float I = P - 30.0f;
    // Three equal buttons share the inner width with two gaps of 8: 576 gives about 186.7 each,
    // and the third ends at 621, level with the list's right edge.
    const float B = (I - 16.0f) / 3.0f;
    ImportLayout l;
    l.panel = ofRectangle(30, 44, P, Q);
    l.favoritesToggle = ofRectangle(P - 37, 54, 52, 24);
    l.searchField = ofRectangle(45, 117, I, 26);
    l.clearButton = ofRectangle(45 + I - 26, 117, 26, 26);
    l.list = ofRectangle(45, 152, I, std::max(Q - 336.0f, 0.0f));
    l.preview = ofRectangle(45, Q - 176, I, 170);
    l.loadButton = ofRectangle(45, Q + 4, B, 30);
    l.bindButton = ofRectangle(53 + B, Q + 4, B, 30);
    l.editButton = ofRectangle(45 + 2 * (B + 8), Q + 4, B, 30);
    return l;
}

std::vector<ImportRow> buildImportRows(const ShaderLibrary& library, const std::string& search) {
    std::vector<ImportRow> rows;
    const bool searching = !search.empty();
    const std::string needle = ofToLower(search);
    for (size_t f = 0; f < library.folders.size(); ++f) {
        const ShaderFolder& folder = library.folders[f];
        const std::vector<int32_t>& order = library.folderRowIndices(int32_t(f));
        std::vector<int32_t> listed;
        if (searching) {
            // The favourites folder gives no rows during a search, not even its header.
            if (folder.isFavorites) continue;
            // A match on the folder's name lists all its shaders; otherwise only shaders whose own
            // name matches are listed. Either way the expanded state is ignored, so hits in a
            // closed folder are shown.
            const bool folderMatches = ofToLower(folder.name).find(needle) != std::string::npos;
            for (int32_t s : order) {
                if (folderMatches || ofToLower(folder.shaders[size_t(s)].name).find(needle) != std::string::npos) {
                    listed.push_back(s);
                }
            }
            if (!folderMatches && listed.empty()) continue;
        } else if (folder.expanded) {
            listed = order;
        }
        // Headers carry shader index -1. A closed folder still gets its header, but no shader
        // rows.
        rows.push_back({true, int32_t(f), -1, kHeaderHeight, {}});
        for (int32_t s : listed) rows.push_back({false, int32_t(f), s, kShaderRowHeight, {}});
    }
    return rows;
}

int32_t importLastPageLimit(const std::vector<ImportRow>& rows, float listHeight) {
    if (rows.empty()) return 0;
    float sum = 0.0f;
    // Adds heights from the end to find the first row from which the rest fits. Rows of 19, 18, 18
    // and 18 in a height of 60 give 18, 36, 54, then 73, so the limit is 1. Starting at the last
    // row keeps that row reachable even when the list is too low for it.
    int32_t limit = int32_t(rows.size()) - 1;
    for (int32_t d = int32_t(rows.size()) - 1; d >= 0; --d) {
        sum += rows[size_t(d)].height;
        if (sum > listHeight) break;
        limit = d;
    }
    return limit;
}

int32_t clampImportScrollRow(const std::vector<ImportRow>& rows, float listHeight, int32_t scrollRow) {
    return std::clamp(scrollRow, int32_t(0), importLastPageLimit(rows, listHeight));
}

std::vector<ImportRow> cutVisibleImportRows(const ImportLayout& layout, const std::vector<ImportRow>& rows,
                                            int32_t scrollRow) {
    std::vector<ImportRow> shown;
    const int32_t first = clampImportScrollRow(rows, layout.list.height, scrollRow);
    float y = layout.list.y;
    for (size_t i = size_t(first); i < rows.size(); ++i) {
        ImportRow row = rows[i];
        // Only whole rows are shown; the 0.01 keeps a row that fits exactly from being lost to
        // rounding.
        if (y + row.height > layout.list.getBottom() + 0.01f) break;
        row.rect = ofRectangle(layout.list.x, y, layout.list.width, row.height);
        shown.push_back(row);
        y += row.height;
    }
    return shown;
}

int32_t importScrollForSelection(const std::vector<ImportRow>& rows, float listHeight, int32_t scrollRow,
                                 int32_t folder, int32_t shader) {
    if (folder < 0 || shader < 0) return scrollRow;
    int32_t index = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].isHeader && rows[i].folder == folder && rows[i].shader == shader) {
            index = int32_t(i);
            break;
        }
    }
    // The selected shader may be filtered out or in a closed folder; the view then stays where it
    // is.
    if (index < 0) return scrollRow;
    if (index < scrollRow) {
        scrollRow = index;
    } else {
        float sum = 0.0f;
        for (int32_t i = std::max(scrollRow, 0); i <= index; ++i) sum += rows[size_t(i)].height;
        if (sum > listHeight) {
            // The selected row becomes the last one shown.
            int32_t j = index;
            float fit = rows[size_t(index)].height;
            // Steps back while another whole row fits: with rows of 18, a height of 60 and the
            // selection at 5, three rows fit and the view starts at 3.
            while (j > 0 && fit + rows[size_t(j - 1)].height <= listHeight) {
                --j;
                fit += rows[size_t(j)].height;
            }
            scrollRow = j;
        }
    }
    return clampImportScrollRow(rows, listHeight, scrollRow);
}

std::pair<int32_t, int32_t> importSelectionAfterMove(const std::vector<ImportRow>& rows, int32_t folder,
                                                     int32_t shader, int32_t delta) {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const ImportRow& row : rows) {
        if (!row.isHeader) pairs.emplace_back(row.folder, row.shader);
    }
    if (pairs.empty()) return {-1, -1};
    const int32_t n = int32_t(pairs.size());
    const auto it = std::find(pairs.begin(), pairs.end(), std::make_pair(folder, shader));
    int32_t next;
    if (it != pairs.end()) {
        const int32_t i = int32_t(it - pairs.begin());
        // Wraps at both ends and stays non-negative for large steps: with n = 5, i = 0 and delta =
        // -12, the inner remainder is -2 and the result 3.
        next = ((n + i + delta) % n + n) % n;
    } else {
        // When the current selection is not listed, a forward move starts at the first shader and
        // any other at the last.
        next = delta > 0 ? 0 : n - 1;
    }
    return pairs[size_t(next)];
}

glm::vec2 importedBoxOffset(int32_t n) {
    // Places boxes three to a row: n = 4 falls in column 1 of row 1, giving (-56, 128).
    return glm::vec2(-168.0f + float(n % 3) * 112.0f, float(n / 3) * 128.0f);
}

glm::ivec2 importPreviewSize(int32_t renderWidth, int32_t renderHeight) {
    const float rw = float(std::max(renderWidth, 1));
    const float rh = float(std::max(renderHeight, 1));
    // Fits the size into 512 by 288 with its proportions kept and never enlarges: 1920 by 1080
    // becomes 512 by 288, while 256 by 128 stays. The lower bound of 1 below saves very thin sizes
    // from rounding to 0.
    const float scale = std::min({1.0f, 512.0f / rw, 288.0f / rh});
    return glm::ivec2(std::max(1, int32_t(std::roundf(scale * rw))), std::max(1, int32_t(std::roundf(scale * rh))));
}
