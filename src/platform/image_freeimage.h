#pragma once
// Private to the image code: FreeImage set-up and conversions between FreeImage
// bitmaps and ofPixels. Nothing outside src/platform includes this header.

#include <FreeImage.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/pixels.h"

namespace morvane::platform {

// Initialises FreeImage once per process and routes its messages into the log.
// Safe to call from any thread, any number of times.
void ensureFreeImage();

struct DibDeleter {
    void operator()(FIBITMAP* dib) const {
        if (dib != nullptr) FreeImage_Unload(dib);
    }
};
using DibPtr = std::unique_ptr<FIBITMAP, DibDeleter>;

// Converts any bitmap FreeImage can hold into grey, RGB or RGBA pixels with rows
// top to bottom and channels in R, G, B, A order. Palettised and 1/4-bit
// pictures become grey or RGB(A) by their palette, 16-bit channels are cut to
// 8, floats are clamped to 0..1 before scaling. Float pixels keep 0..1 for
// byte sources. Returns false (and leaves `out` empty) when the type has no
// sensible conversion.
bool dibToPixels(FIBITMAP* dib, ofPixels& out);
bool dibToPixels(FIBITMAP* dib, ofFloatPixels& out);

// The reverse: a bitmap laid out as FreeImage expects (bottom-up rows, BGR(A)
// byte order on little-endian machines). 8-bit pixels give a grey (1 channel),
// 24-bit or 32-bit bitmap; float pixels give FIT_FLOAT, FIT_RGBF or FIT_RGBAF.
// Null when the pixels are empty or memory runs out.
DibPtr pixelsToDib(const ofPixels& pixels);
DibPtr pixelsToDib(const ofFloatPixels& pixels);

// The path's extension in lower case ASCII, without the dot ("" when none).
std::string lowerExtension(const std::string& path);

// Writes through `write(tempPath)` and then flushes the temporary file and
// renames it over `path` (ofWriteFileAtomicWith), so a failed write never
// leaves a half-written target behind and two saves to one path never share
// a temporary.
bool writeThroughTemp(const std::string& path, const std::function<bool(const std::string&)>& write);

}  // namespace morvane::platform
