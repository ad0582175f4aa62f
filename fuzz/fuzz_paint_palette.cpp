// paint_palette.xml as the paint editor reads it, then the colours written
// back and read again: what the program saves must read back as the same list.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "paint/PaintPalette.h"

namespace {

// The process id keeps fuzzing processes that run side by side from overwriting each other's
// files, and the name keeps the input apart from the written copy.
std::string scratchPath(const char* name) {
    return "/tmp/morvane-fuzz-palette-" + std::to_string(::getpid()) + "-" + name + ".xml";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = scratchPath("in");
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    const std::vector<ofFloatColor> colours = readPaintPaletteFile(in);
    (void)isUnreadablePaintPaletteFile(in);
    // Removed before the checks, because a trap ends the process and would leave the file behind.
    std::remove(in.c_str());
    if (colours.size() > kPaintPaletteMax) __builtin_trap();
    for (const ofFloatColor& c : colours) {
        for (float v : {c.r, c.g, c.b, c.a}) {
            // Written as a negated range test so that NaN traps too: every comparison with NaN is
            // false.
            if (!(v >= 0.0f && v <= 1.0f)) __builtin_trap();
        }
    }
    const std::string out = scratchPath("out");
    if (!writePaintPaletteFile(out, colours)) return 0;
    const std::vector<ofFloatColor> again = readPaintPaletteFile(out);
    std::remove(out.c_str());
    // Must come before the loop, which indexes both lists by the same i.
    if (again.size() != colours.size()) __builtin_trap();
    // Rounding to five decimals moves a channel by at most 0.000005, far below the 0.0001 allowed
    // here.
    for (size_t i = 0; i < colours.size(); ++i) {
        // Five decimals are written.
        if (std::fabs(again[i].r - colours[i].r) > 1e-4f || std::fabs(again[i].g - colours[i].g) > 1e-4f ||
            std::fabs(again[i].b - colours[i].b) > 1e-4f || std::fabs(again[i].a - colours[i].a) > 1e-4f) {
            __builtin_trap();
        }
    }
    return 0;
}
