/*
 * Converts bitmaps between FreeImage's layout and the program's pixel containers, and holds the
 * library set-up and two small path helpers. Both directions flip the rows, because FreeImage
 * stores the bottom row first, and byte pictures also have their channels reordered. The two
 * dibToPixels overloads call each other: the byte one hands over just the three float types, which
 * the float one reads directly, and the float one hands back just types the byte one converts
 * itself. A change to either switch must keep that split, or the calls would recurse without end.
 */
#include "platform/image_freeimage.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/files.h"
#include "platform/log.h"

namespace morvane::platform {

namespace {

// Called by FreeImage itself, so the calling convention has to match its callback type. The format
// name is added when known, as in "FreeImage (JPEG): text"; a null name or message is replaced by
// nothing.
void DLL_CALLCONV freeImageMessage(FREE_IMAGE_FORMAT fif, const char* message) {
    const char* format = fif != FIF_UNKNOWN ? FreeImage_GetFormatFromFIF(fif) : nullptr;
    ofLogWarning("ofImage") << "FreeImage" << (format != nullptr ? std::string(" (") + format + ")" : std::string())
                            << ": " << (message != nullptr ? message : "");
}

// The range tests come before the cast because an out-of-range float has no defined uint8_t value.
// 0.5 gives 127.5 + 0.5 = 128, and a byte divided by 255 comes back as the same byte.
uint8_t floatToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return uint8_t(v * 255.0f + 0.5f);
}

// Copies a bitmap of FreeImage's byte layout (grey, BGR or BGRA on little-endian)
// into pixels with `channels` channels, flipping rows.
void copyBytes(FIBITMAP* dib, int channels, ofPixels& out) {
    // The bitmap must have exactly channels * 8 bits per pixel; dibToPixels checks this before
    // calling.
    const int w = int(FreeImage_GetWidth(dib));
    const int h = int(FreeImage_GetHeight(dib));
    out.allocate(w, h, channels);
    if (!out.isAllocated()) return;
    for (int y = 0; y < h; ++y) {
        const BYTE* src = FreeImage_GetScanLine(dib, h - 1 - y);
        uint8_t* dst = out.getData() + out.getPixelIndex(0, y);
        if (channels == 1) {
            std::copy(src, src + w, dst);
            continue;
        }
        for (int x = 0; x < w; ++x, src += channels, dst += channels) {
            // The FI_RGBA constants are byte positions inside a FreeImage pixel, so the same code
            // serves either byte order.
            dst[0] = src[FI_RGBA_RED];
            dst[1] = src[FI_RGBA_GREEN];
            dst[2] = src[FI_RGBA_BLUE];
            if (channels == 4) dst[3] = src[FI_RGBA_ALPHA];
        }
    }
}

// Copies a FIT_FLOAT, FIT_RGBF or FIT_RGBAF bitmap (channels already in R, G, B, A
// order) into float pixels, flipping rows.
void copyFloats(FIBITMAP* dib, int channels, ofFloatPixels& out) {
    const int w = int(FreeImage_GetWidth(dib));
    const int h = int(FreeImage_GetHeight(dib));
    out.allocate(w, h, channels);
    if (!out.isAllocated()) return;
    // Counted in floats, not bytes: 5 RGB pixels make 15. Widening before the multiplication keeps
    // the product out of int range limits.
    const size_t rowLen = size_t(w) * size_t(channels);
    for (int y = 0; y < h; ++y) {
        const float* src = reinterpret_cast<const float*>(FreeImage_GetScanLine(dib, h - 1 - y));
        std::copy(src, src + rowLen, out.getData() + out.getPixelIndex(0, y));
    }
}

// Channel count a FIT_BITMAP should load as, or 0 when it needs a conversion first
// (in which case `convertTo` says which: 8 grey, 24 or 32).
int bitmapChannels(FIBITMAP* dib, int& convertTo) {
    const unsigned bpp = FreeImage_GetBPP(dib);
    const FREE_IMAGE_COLOR_TYPE colorType = FreeImage_GetColorType(dib);
    const bool transparent = FreeImage_IsTransparent(dib) != FALSE;
    convertTo = 0;
    if (bpp == 32) return 4;
    // Must come before the grey test: a grey palette with a transparent entry would otherwise load
    // as one channel and lose its alpha.
    if (bpp <= 8 && transparent) {
        convertTo = 32;
        return 0;
    }
    if (colorType == FIC_MINISBLACK || colorType == FIC_MINISWHITE) {
        // Only here do the stored bytes equal grey levels and can be copied as they are.
        // Min-is-white pictures and those of 1 or 4 bits need the conversion to 8-bit grey.
        if (bpp == 8 && colorType == FIC_MINISBLACK) return 1;
        convertTo = 8;
        return 0;
    }
    if (bpp == 24) return 3;
    // What remains is opaque colour, palettised or 16 bits per pixel, and becomes RGB.
    convertTo = 24;
    return 0;
}

}  // namespace

void ensureFreeImage() {
    static std::once_flag once;
    // Threads that arrive during the first call wait until it has finished, so none of them goes
    // on with a half-initialised library.
    std::call_once(once, [] {
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage(freeImageMessage);
    });
}

bool dibToPixels(FIBITMAP* dib, ofPixels& out) {
    out.clear();
    if (dib == nullptr || !FreeImage_HasPixels(dib)) return false;
    // A failed conversion leaves `source` null.
    DibPtr converted;
    // `source` is what gets copied at the end: the caller's bitmap, which stays the caller's, or a
    // conversion owned by `converted` and freed on return.
    FIBITMAP* source = dib;
    const auto use = [&](FIBITMAP* result) {
        converted.reset(result);
        source = result;
    };
    int channels = 0;
    switch (FreeImage_GetImageType(dib)) {
        case FIT_BITMAP: {
            // When this stays 0 the bitmap already has a usable layout and `source` remains the
            // caller's.
            int convertTo = 0;
            channels = bitmapChannels(dib, convertTo);
            if (convertTo == 8) {
                use(FreeImage_ConvertToGreyscale(dib));
                channels = 1;
            } else if (convertTo == 24) {
                use(FreeImage_ConvertTo24Bits(dib));
                channels = 3;
            } else if (convertTo == 32) {
                use(FreeImage_ConvertTo32Bits(dib));
                channels = 4;
            }
            break;
        }
        case FIT_UINT16:
            use(FreeImage_ConvertTo8Bits(dib));
            channels = 1;
            break;
        case FIT_RGB16:
            use(FreeImage_ConvertTo24Bits(dib));
            channels = 3;
            break;
        case FIT_RGBA16:
            use(FreeImage_ConvertTo32Bits(dib));
            channels = 4;
            break;
        case FIT_FLOAT:
        case FIT_RGBF:
        case FIT_RGBAF: {
            ofFloatPixels floats;
            // Read as floats first, then clamped rather than scaled to the picture's range: a
            // value of 2.5 becomes 255, the same as 1.0.
            if (!dibToPixels(dib, floats)) return false;
            out.allocate(floats.getWidth(), floats.getHeight(), floats.getNumChannels());
            for (size_t i = 0; i < floats.size(); ++i) out[i] = floatToByte(floats[i]);
            return out.isAllocated();
        }
        default:
            // Signed, 32-bit, double and complex pictures: scale their range linearly to bytes.
            use(FreeImage_ConvertToStandardType(dib, TRUE));
            channels = 1;
            break;
    }
    // The null test has to come first, as a failed conversion leaves nothing to query. The depth
    // test protects copyBytes, which steps through the row by `channels`: 3 channels must mean 24
    // bits.
    if (source == nullptr || FreeImage_GetImageType(source) != FIT_BITMAP ||
        FreeImage_GetBPP(source) != unsigned(channels * 8)) {
        return false;
    }
    copyBytes(source, channels, out);
    return out.isAllocated();
}

bool dibToPixels(FIBITMAP* dib, ofFloatPixels& out) {
    out.clear();
    if (dib == nullptr || !FreeImage_HasPixels(dib)) return false;
    DibPtr converted;
    FIBITMAP* source = dib;
    const auto use = [&](FIBITMAP* result) {
        converted.reset(result);
        source = result;
    };
    int channels = 0;
    switch (FreeImage_GetImageType(dib)) {
        case FIT_FLOAT:
            channels = 1;
            break;
        case FIT_RGBF:
            channels = 3;
            break;
        case FIT_RGBAF:
            channels = 4;
            break;
        // The 16-bit types are converted straight to float instead of through bytes, which keeps
        // steps finer than 1/255.
        case FIT_UINT16:
            use(FreeImage_ConvertToFloat(dib));
            channels = 1;
            break;
        case FIT_RGB16:
            use(FreeImage_ConvertToRGBF(dib));
            channels = 3;
            break;
        case FIT_RGBA16:
            use(FreeImage_ConvertToRGBAF(dib));
            channels = 4;
            break;
        default: {
            // Byte pictures (and the odd integer types) go through the byte
            // conversion so both loaders agree on channels; 0..255 maps to 0..1.
            ofPixels bytes;
            // Bytes already come out in R, G, B, A order with the top row first, so a plain
            // element loop is enough: 51 becomes 0.2.
            if (!dibToPixels(dib, bytes)) return false;
            out.allocate(bytes.getWidth(), bytes.getHeight(), bytes.getNumChannels());
            for (size_t i = 0; i < bytes.size(); ++i) out[i] = float(bytes[i]) / 255.0f;
            return out.isAllocated();
        }
    }
    // Confirms that the conversion gave the float type matching `channels`, since copyFloats reads
    // the scan lines as floats without looking at the type.
    const FREE_IMAGE_TYPE expected = channels == 1 ? FIT_FLOAT : channels == 3 ? FIT_RGBF : FIT_RGBAF;
    if (source == nullptr || FreeImage_GetImageType(source) != expected) return false;
    copyFloats(source, channels, out);
    return out.isAllocated();
}

DibPtr pixelsToDib(const ofPixels& pixels) {
    if (!pixels.isAllocated()) return nullptr;
    const int w = pixels.getWidth();
    const int h = pixels.getHeight();
    const int channels = pixels.getNumChannels();
    // An 8-bit bitmap is made with a linear grey palette, which is what we want.
    DibPtr dib(FreeImage_Allocate(w, h, channels * 8, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    // Callers test for null: ofSaveImage then skips the encoder, and ofImage_::resize skips the
    // rescale.
    if (!dib) return nullptr;
    for (int y = 0; y < h; ++y) {
        // The inverse of copyBytes: the top pixel row goes to the highest scan line, and R, G, B,
        // A go to FreeImage's byte positions.
        BYTE* dst = FreeImage_GetScanLine(dib.get(), h - 1 - y);
        const uint8_t* src = pixels.getData() + pixels.getPixelIndex(0, y);
        if (channels == 1) {
            std::copy(src, src + w, dst);
            continue;
        }
        for (int x = 0; x < w; ++x, src += channels, dst += channels) {
            dst[FI_RGBA_RED] = src[0];
            dst[FI_RGBA_GREEN] = src[1];
            dst[FI_RGBA_BLUE] = src[2];
            if (channels == 4) dst[FI_RGBA_ALPHA] = src[3];
        }
    }
    return dib;
}

DibPtr pixelsToDib(const ofFloatPixels& pixels) {
    if (!pixels.isAllocated()) return nullptr;
    const int w = pixels.getWidth();
    const int h = pixels.getHeight();
    const int channels = pixels.getNumChannels();
    const FREE_IMAGE_TYPE type = channels == 1 ? FIT_FLOAT : channels == 3 ? FIT_RGBF : FIT_RGBAF;
    DibPtr dib(FreeImage_AllocateT(type, w, h));
    if (!dib) return nullptr;
    const size_t rowLen = size_t(w) * size_t(channels);
    for (int y = 0; y < h; ++y) {
        const float* src = pixels.getData() + pixels.getPixelIndex(0, y);
        // Float bitmaps keep their channels in R, G, B, A order, so whole rows are copied and only
        // the row order changes.
        std::copy(src, src + rowLen, reinterpret_cast<float*>(FreeImage_GetScanLine(dib.get(), h - 1 - y)));
    }
    return dib;
}

std::string lowerExtension(const std::string& path) {
    // Only the last suffix counts: "a.tar.GZ" gives "gz". A name such as ".png" is all stem and
    // gives "", as does "name." once its dot is removed.
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    for (char& c : ext) {
        // Lowered by hand so the result does not depend on the locale; bytes outside A to Z pass
        // unchanged.
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return ext;
}

// For writers that need a file name to write to; `write` reports its own success. ofSaveImage has
// its bytes ready in memory and calls ofWriteFileAtomic instead.
bool writeThroughTemp(const std::string& path, const std::function<bool(const std::string&)>& write) {
    return ofWriteFileAtomicWith(path, write);
}

}  // namespace morvane::platform
