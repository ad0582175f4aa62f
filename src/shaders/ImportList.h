#pragma once
// The IMPORT screen's geometry and list model: folder headers and shader rows
// built from the catalogue and the search text, the scroll limits, keyboard
// navigation and where added shaders land on the graph.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/rectangle.h"

class ShaderLibrary;

struct ImportLayout {
    ofRectangle panel, favoritesToggle, searchField, clearButton, list, preview, loadButton, bindButton, editButton;
};

ImportLayout importLayoutFor(float windowWidth, float windowHeight);

struct ImportRow {
    bool isHeader = false;
    int32_t folder = -1;
    int32_t shader = -1;
    float height = 0.0f;
    ofRectangle rect;
};

std::vector<ImportRow> buildImportRows(const ShaderLibrary& library, const std::string& search);
// The smallest first row from which the rest of the list fits the height.
int32_t importLastPageLimit(const std::vector<ImportRow>& rows, float listHeight);
std::vector<ImportRow> cutVisibleImportRows(const ImportLayout& layout, const std::vector<ImportRow>& rows,
                                            int32_t scrollRow);
int32_t clampImportScrollRow(const std::vector<ImportRow>& rows, float listHeight, int32_t scrollRow);
// The scroll row that brings the selected shader's row into view.
int32_t importScrollForSelection(const std::vector<ImportRow>& rows, float listHeight, int32_t scrollRow,
                                 int32_t folder, int32_t shader);
// The (folder, shader) that Up (-1) or Down (+1) selects, wrapping; (-1, -1)
// when no shader row is listed.
std::pair<int32_t, int32_t> importSelectionAfterMove(const std::vector<ImportRow>& rows, int32_t folder,
                                                     int32_t shader, int32_t delta);
// Offset from the anchor of the n-th shader added in a run: three columns
// 112 apart, a row of 128 lower every three.
glm::vec2 importedBoxOffset(int32_t n);
// The preview framebuffer size for a render size: the render aspect, never
// above 512 x 288, never enlarged, at least 1 x 1.
glm::ivec2 importPreviewSize(int32_t renderWidth, int32_t renderHeight);
