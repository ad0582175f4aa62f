// The canvas's saved paint colours and their file.
#include "graph/RKboxgroup.h"
#include "paint/PaintPalette.h"
#include "platform/files.h"
#include "platform/log.h"

std::string RKboxgroup::paintPaletteFile() const {
    return paintPalettePath.empty() ? ofToDataPath("paint_palette.xml", true) : paintPalettePath;
}

void RKboxgroup::loadPaintPalette() {
    paintPalette = readPaintPaletteFile(paintPaletteFile());
}

void RKboxgroup::savePaintPalette() {
    if (!writePaintPaletteFile(paintPaletteFile(), paintPalette)) {
        ofLogWarning("paint") << "could not write the palette to " << paintPaletteFile();
    }
}

void RKboxgroup::removePaletteColor(int index) {
    if (index < 0 || size_t(index) >= paintPalette.size()) return;
    paintPalette.erase(paintPalette.begin() + index);
    savePaintPalette();
}
