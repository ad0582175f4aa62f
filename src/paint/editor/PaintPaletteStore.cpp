// The saved paint colours and their file; the canvas's palette members
// forward here.
#include "paint/editor/PaintPaletteStore.h"

#include <utility>

#include "graph/RKboxgroup.h"
#include "paint/PaintPalette.h"
#include "paint/editor/PaintColour.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/utils.h"

namespace {

// Logs the colours a save dropped and passes the news to the store's notice.
void tellDropped(const PaintPaletteStore& store, const std::vector<ofFloatColor>& dropped) {
    std::string names;
    for (const ofFloatColor& c : dropped) {
        if (!names.empty()) names += ", ";
        names += formatHexColour(c);
    }
    const std::string which = dropped.size() == 1 ? "the oldest" : "the " + std::to_string(dropped.size()) + " oldest";
    // Another instance on the same data folder filled the file meanwhile.
    ofLogWarning("paint") << "the palette in " << store.file() << " holds at most " << kPaintPaletteMax
                          << " colours; dropped " << which << " to keep the newest: " << names;
    if (store.notice) {
        store.notice("Palette full (" + std::to_string(kPaintPaletteMax) + " colours): dropped " + which + ", " +
                     names);
    }
}

}  // namespace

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
        const std::string aside = ofKeepUnreadableFileAside(where, false);
        if (!aside.empty()) {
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
    std::vector<ofFloatColor> dropped;
    if (!isUnreadablePaintPaletteFile(where)) {
        merged = mergePaintPalette(synced, colours, readPaintPaletteFile(where), &dropped);
    }
    if (!writePaintPaletteFile(where, merged)) {
        ofLogWarning("paint") << "could not write the palette to " << where;
        return;
    }
    colours = merged;
    synced = std::move(merged);
    if (!dropped.empty()) tellDropped(*this, dropped);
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
