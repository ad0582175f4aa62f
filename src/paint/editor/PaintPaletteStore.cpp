// The saved paint colours and their file; the canvas's palette members
// forward here.
#include "paint/editor/PaintPaletteStore.h"

#include <utility>

#include "graph/RKboxgroup.h"
#include "paint/PaintPalette.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/utils.h"

std::string PaintPaletteStore::file() const {
    return path.empty() ? ofToDataPath("paint_palette.xml", true) : path;
}

void PaintPaletteStore::load() {
    colours.clear();
    blocked = false;
    const std::string where = file();
    if (isUnreadablePaintPaletteFile(where)) {
        // An unreadable palette is kept aside under another name, so that
        // saving a colour never writes over what the person may want back.
        const std::string aside = ofFilePath::getEnclosingDirectory(where, false) + "paint_palette.unreadable-" +
                                  ofGetTimestampString("%Y%m%d-%H%M%S") + ".xml";
        if (ofFile::moveFromTo(where, aside, false, false)) {
            ofLogWarning("paint") << "the palette file " << where << " cannot be read; kept as "
                                  << ofFilePath::getFileName(aside) << ", starting with an empty palette";
        } else {
            blocked = true;
            ofLogWarning("paint") << "the palette file " << where
                                  << " cannot be read or moved aside; the palette is not saved this session";
        }
        return;
    }
    colours = readPaintPaletteFile(where);
    synced = colours;
}

void PaintPaletteStore::save() {
    if (blocked) return;
    // Another instance on the same data folder may have changed the file
    // since it was read here: merge rather than write this list over it.
    const std::string where = file();
    std::vector<ofFloatColor> merged = colours;
    if (!isUnreadablePaintPaletteFile(where)) {
        merged = mergePaintPalette(synced, colours, readPaintPaletteFile(where));
    }
    if (!writePaintPaletteFile(where, merged)) {
        ofLogWarning("paint") << "could not write the palette to " << where;
        return;
    }
    colours = merged;
    synced = std::move(merged);
}

void PaintPaletteStore::remove(int index) {
    if (index < 0 || size_t(index) >= colours.size()) return;
    colours.erase(colours.begin() + index);
    save();
}

std::string RKboxgroup::paintPaletteFile() const {
    return paintPalette.file();
}
void RKboxgroup::loadPaintPalette() {
    paintPalette.load();
}
void RKboxgroup::savePaintPalette() {
    paintPalette.save();
}
void RKboxgroup::removePaletteColor(int index) {
    paintPalette.remove(index);
}
