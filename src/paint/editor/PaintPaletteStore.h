#pragma once
// The paint editor's saved colours and the file they live in, shared by every
// paint box and never saved with compositions. Held by the graph canvas as
// RKboxgroup::paintPalette. No GL; main thread only.

#include <functional>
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
    // Given a short sentence for the person when a save had to drop colours
    // to stay within kPaintPaletteMax (the application shows it as a notice);
    // the drop is logged whether or not this is set.
    std::function<void(const std::string& text)> notice;

    // The file the palette is read from and written to.
    std::string file() const;
    // Replaces the colours by the file's (empty for a missing or unreadable
    // file; rows with fewer than four numbers skipped). An unreadable file is
    // moved aside; one that cannot be moved blocks every save.
    void load();
    // Writes the colours to the file (temporary file and rename), merged with
    // what the file holds now (mergePaintPalette, which keeps the newest
    // colours when the two together pass the limit; what it drops is logged
    // by its hex text and told through `notice`); a failed write is logged
    // and the colours stay as they are.
    void save();
    // Removes entry `index` and saves; an index out of range changes nothing.
    void remove(int index);
};
