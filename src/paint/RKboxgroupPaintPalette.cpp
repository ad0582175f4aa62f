// The canvas's saved paint colours and their file.
#include "graph/RKboxgroup.h"
#include "paint/PaintPalette.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/utils.h"

std::string RKboxgroup::paintPaletteFile() const {
    return paintPalettePath.empty() ? ofToDataPath("paint_palette.xml", true) : paintPalettePath;
}

void RKboxgroup::loadPaintPalette() {
    paintPalette.clear();
    paintPaletteBlocked = false;
    const std::string path = paintPaletteFile();
    if (isUnreadablePaintPaletteFile(path)) {
        // An unreadable palette is kept aside under another name, so that
        // saving a colour never writes over what the person may want back.
        const std::string aside = ofFilePath::getEnclosingDirectory(path, false) + "paint_palette.unreadable-" +
                                  ofGetTimestampString("%Y%m%d-%H%M%S") + ".xml";
        if (ofFile::moveFromTo(path, aside, false, false)) {
            ofLogWarning("paint") << "the palette file " << path << " cannot be read; kept as "
                                  << ofFilePath::getFileName(aside) << ", starting with an empty palette";
        } else {
            paintPaletteBlocked = true;
            ofLogWarning("paint") << "the palette file " << path
                                  << " cannot be read or moved aside; the palette is not saved this session";
        }
        return;
    }
    paintPalette = readPaintPaletteFile(path);
    paintPaletteSynced = paintPalette;
}

void RKboxgroup::savePaintPalette() {
    if (paintPaletteBlocked) return;
    // Another instance on the same data folder may have changed the file
    // since it was read here: merge rather than write this list over it.
    const std::string path = paintPaletteFile();
    std::vector<ofFloatColor> merged = paintPalette;
    if (!isUnreadablePaintPaletteFile(path)) {
        merged = mergePaintPalette(paintPaletteSynced, paintPalette, readPaintPaletteFile(path));
    }
    if (!writePaintPaletteFile(path, merged)) {
        ofLogWarning("paint") << "could not write the palette to " << path;
        return;
    }
    paintPalette = merged;
    paintPaletteSynced = std::move(merged);
}

void RKboxgroup::removePaletteColor(int index) {
    if (index < 0 || size_t(index) >= paintPalette.size()) return;
    paintPalette.erase(paintPalette.begin() + index);
    savePaintPalette();
}
