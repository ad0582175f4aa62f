#pragma once
// The paint editor's saved colours and the file they live in, shared by every
// paint box and never saved with compositions. Held by the graph canvas as
// RKboxgroup::paintPalette. No GL; main thread only.

#include <string>
#include <vector>

#include "platform/color.h"

struct PaintPaletteStore {
    // Straight colours 0..1, at most kPaintPaletteMax, in swatch order.
    std::vector<ofFloatColor> colours;
    // The palette file; empty means "paint_palette.xml" in the data folder.
    std::string path;
    // The file could be neither read nor moved aside: it is not written over.
    bool blocked = false;
    // The colours as this store last read them from or wrote them to the
    // file: the base the next save merges against.
    std::vector<ofFloatColor> synced;

    // The file the palette is read from and written to.
    std::string file() const;
    // Replaces the colours by the file's (empty for a missing or unreadable
    // file; rows with fewer than four numbers skipped). An unreadable file is
    // moved aside; one that cannot be moved blocks every save.
    void load();
    // Writes the colours to the file (temporary file and rename), merged with
    // what the file holds now (mergePaintPalette); a failed write is logged and
    // the colours stay as they are.
    void save();
    // Removes entry `index` and saves; an index out of range changes nothing.
    void remove(int index);
};
