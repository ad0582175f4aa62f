#include "platform/image_gif.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/image_freeimage.h"
#include "platform/image_limits.h"
#include "platform/log.h"

namespace {

using morvane::platform::DibPtr;

constexpr const char* kModule = "ofGifFrames";

// GIF disposal methods: what happens to a frame's rectangle before the next frame.
constexpr int kDisposeToBackground = 2;
constexpr int kDisposeToPrevious = 3;

// Reads an integer animation tag whatever width FreeImage stored it with.
bool readTag(FIBITMAP* dib, const char* key, long& value) {
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_ANIMATION, dib, key, &tag) || tag == nullptr) return false;
    const void* raw = FreeImage_GetTagValue(tag);
    if (raw == nullptr || FreeImage_GetTagCount(tag) < 1) return false;
    switch (FreeImage_GetTagType(tag)) {
        case FIDT_BYTE:
            value = *static_cast<const uint8_t*>(raw);
            return true;
        case FIDT_SHORT:
            value = *static_cast<const uint16_t*>(raw);
            return true;
        case FIDT_SSHORT:
            value = *static_cast<const int16_t*>(raw);
            return true;
        case FIDT_LONG:
            value = long(*static_cast<const uint32_t*>(raw));
            return true;
        case FIDT_SLONG:
            value = *static_cast<const int32_t*>(raw);
            return true;
        default:
            return false;
    }
}

template <class T>
bool writeTag(FIBITMAP* dib, const char* key, FREE_IMAGE_MDTYPE type, T value) {
    FITAG* tag = FreeImage_CreateTag();
    if (tag == nullptr) return false;
    const bool ok = FreeImage_SetTagKey(tag, key) && FreeImage_SetTagType(tag, type) && FreeImage_SetTagCount(tag, 1) &&
                    FreeImage_SetTagLength(tag, sizeof(T)) && FreeImage_SetTagValue(tag, &value) &&
                    FreeImage_SetMetadata(FIMD_ANIMATION, dib, key, tag);
    FreeImage_DeleteTag(tag);
    return ok;
}

struct MultiCloser {
    void operator()(FIMULTIBITMAP* multi) const {
        if (multi != nullptr) FreeImage_CloseMultiBitmap(multi, 0);
    }
};
using MultiPtr = std::unique_ptr<FIMULTIBITMAP, MultiCloser>;

// Sets a rectangle of an RGBA canvas to transparent black, clipped to the canvas.
void clearRect(ofPixels& canvas, int left, int top, int width, int height) {
    const int x0 = std::max(left, 0), x1 = std::min(left + width, canvas.getWidth());
    const int y0 = std::max(top, 0), y1 = std::min(top + height, canvas.getHeight());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = canvas.getData() + canvas.getPixelIndex(x, y);
            p[0] = p[1] = p[2] = p[3] = 0;
        }
    }
}

// Draws an RGBA frame onto the canvas at (left, top); GIF transparency is all or
// nothing, so a pixel either replaces the canvas or leaves it.
void drawFrame(ofPixels& canvas, const ofPixels& frame, int left, int top) {
    for (int y = 0; y < frame.getHeight(); ++y) {
        const int cy = top + y;
        if (cy < 0 || cy >= canvas.getHeight()) continue;
        for (int x = 0; x < frame.getWidth(); ++x) {
            const int cx = left + x;
            if (cx < 0 || cx >= canvas.getWidth()) continue;
            const uint8_t* src = frame.getData() + frame.getPixelIndex(x, y);
            if (src[3] == 0) continue;
            std::copy(src, src + 4, canvas.getData() + canvas.getPixelIndex(cx, cy));
        }
    }
}

// Grows an RGBA canvas to at least width x height, keeping its pixels at the
// top left and filling the new area with transparent black.
void growCanvas(ofPixels& canvas, int width, int height) {
    if (canvas.isAllocated() && canvas.getWidth() >= width && canvas.getHeight() >= height) return;
    ofPixels grown;
    grown.allocate(std::max(width, canvas.getWidth()), std::max(height, canvas.getHeight()), 4);
    std::fill(grown.getData(), grown.getData() + grown.size(), uint8_t(0));
    if (canvas.isAllocated()) drawFrame(grown, canvas, 0, 0);
    canvas = std::move(grown);
}

bool loadFrames(const std::string& fullPath, std::vector<ofGifFrame>& frames, ofGifMemoryReservation& reservation,
                int& loopCount, std::string& error) {
    if (FreeImage_GetFileType(fullPath.c_str(), 0) != FIF_GIF) {
        error = "not a GIF file";
        return false;
    }
    // The sizes the file declares decide before anything is decoded: the
    // decoder allocates each frame at its declared size, and every frame
    // becomes a full canvas here, the logical screen grown to every frame.
    ofImageHeader header;
    if (!ofReadImageHeader(fullPath, header, error)) return false;
    error = ofImageSizeError(header.largestFrameWidth, header.largestFrameHeight);
    if (error.empty()) error = ofGifSizeError(header.canvasWidth, header.canvasHeight, header.frames);
    if (!error.empty()) return false;

    MultiPtr multi(FreeImage_OpenMultiBitmap(FIF_GIF, fullPath.c_str(), FALSE, TRUE, TRUE, GIF_DEFAULT));
    // Only the frames whose sizes the scan read are decoded: past a point the
    // scan could not read, the decoder may still find frames, of any size
    // they declare (a broken file made it allocate gigabytes).
    const int pages = multi ? int(std::min<int64_t>(FreeImage_GetPageCount(multi.get()), header.frames)) : 0;
    if (pages <= 0) {
        error = "could not read its frames";
        return false;
    }
    // Every page may become a full canvas: that much of the budget shared by
    // all decoded GIFs is taken before the first one is decoded.
    if (!reservation.reserve(uint64_t(header.canvasWidth) * uint64_t(header.canvasHeight) * 4 * uint64_t(pages), error)) {
        return false;
    }
    frames.reserve(size_t(pages));

    ofPixels canvas, previous;
    bool loopRead = false;
    for (int page = 0; page < pages; ++page) {
        FIBITMAP* raw = FreeImage_LockPage(multi.get(), page);
        DibPtr rgba(raw != nullptr ? FreeImage_ConvertTo32Bits(raw) : nullptr);
        long left = 0, top = 0, disposal = 0, delay = 0;
        if (raw != nullptr) {
            readTag(raw, "FrameLeft", left);
            readTag(raw, "FrameTop", top);
            readTag(raw, "DisposalMethod", disposal);
            readTag(raw, "FrameTime", delay);
            long loop = 0;
            if (!loopRead && readTag(raw, "Loop", loop)) loopCount = int(std::max(loop, 0L));
            loopRead = true;
            FreeImage_UnlockPage(multi.get(), raw, FALSE);
        }
        ofPixels frame;
        const bool decoded = rgba && morvane::platform::dibToPixels(rgba.get(), frame) && frame.getNumChannels() == 4;
        // A frame must stay on the canvas the header was checked for.
        const int64_t right = int64_t(left) + frame.getWidth(), bottom = int64_t(top) + frame.getHeight();
        if (!decoded || left < 0 || top < 0 || right > header.canvasWidth || bottom > header.canvasHeight) {
            ofLogWarning(kModule) << "skipping frame " << page << " of " << fullPath << ": could not decode it";
            continue;
        }

        growCanvas(canvas, int(std::max<int64_t>(right, header.width)), int(std::max<int64_t>(bottom, header.height)));
        if (disposal == kDisposeToPrevious) previous = canvas;
        drawFrame(canvas, frame, int(left), int(top));
        // FreeImage reports 0 for a frame without a graphic control block; the
        // header scan tells the two apart.
        const bool hasDelay = size_t(page) >= header.frameHasDelay.size() || header.frameHasDelay[size_t(page)];
        frames.push_back({canvas, hasDelay ? int(std::max(delay, 0L)) : -1});

        if (disposal == kDisposeToBackground) {
            // The background shows through as transparent, as players on the web do.
            clearRect(canvas, int(left), int(top), frame.getWidth(), frame.getHeight());
        } else if (disposal == kDisposeToPrevious && previous.isAllocated()) {
            canvas = previous;
        }
    }
    if (frames.empty()) {
        error = "none of its " + std::to_string(pages) + " frames could be decoded";
        return false;
    }
    return true;
}

// One frame as an 8-bit palettised bitmap; index 255 is transparent when any
// pixel is, so the quantiser gets the other 255 entries.
DibPtr quantiseFrame(const ofPixels& rgba) {
    bool transparent = false;
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] < 128) {
            transparent = true;
            break;
        }
    }
    DibPtr rgb = morvane::platform::pixelsToDib(rgba.convertedTo(3));
    if (!rgb) return nullptr;
    DibPtr indexed(FreeImage_ColorQuantizeEx(rgb.get(), FIQ_WUQUANT, transparent ? 255 : 256, 0, nullptr));
    if (!indexed || !transparent) return indexed;
    const int h = rgba.getHeight();
    for (int y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(indexed.get(), h - 1 - y);
        for (int x = 0; x < rgba.getWidth(); ++x) {
            if (rgba[rgba.getPixelIndex(x, y) + 3] < 128) row[x] = 255;
        }
    }
    FreeImage_SetTransparentIndex(indexed.get(), 255);
    return indexed;
}

bool appendGifPage(FIMULTIBITMAP* multi, const ofGifFrame& frame, bool first, int loopCount) {
    DibPtr page = quantiseFrame(frame.pixels);
    if (!page) return false;
    // Every frame covers the whole canvas, so each one replaces the last.
    bool ok = writeTag<uint32_t>(page.get(), "FrameTime", FIDT_LONG, uint32_t(std::max(frame.delayMs, 0)));
    ok = ok && writeTag<uint8_t>(page.get(), "DisposalMethod", FIDT_BYTE, uint8_t(kDisposeToBackground));
    if (first) ok = ok && writeTag<uint32_t>(page.get(), "Loop", FIDT_LONG, uint32_t(loopCount));
    if (!ok) return false;
    FreeImage_AppendPage(multi, page.get());
    return true;
}

// Whether the written file ends with the GIF trailer byte: the library's own
// file writes do not report a full disk, and a file cut short loses its end.
bool endsWithGifTrailer(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() < std::streamoff(1)) return false;
    in.seekg(-1, std::ios::end);
    char last = 0;
    return bool(in.get(last)) && last == 0x3B;
}

bool closeGif(MultiPtr& multi, const std::string& path) {
    return FreeImage_CloseMultiBitmap(multi.release(), 0) != FALSE && endsWithGifTrailer(path);
}

bool saveFrames(const std::string& target, const std::vector<ofGifFrame>& frames, int loopCount) {
    MultiPtr multi(FreeImage_OpenMultiBitmap(FIF_GIF, target.c_str(), TRUE, FALSE, TRUE, GIF_DEFAULT));
    if (!multi) return false;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!appendGifPage(multi.get(), frames[i], i == 0, loopCount)) return false;
    }
    return closeGif(multi, target);
}

}  // namespace

bool ofGifFrames::load(const std::string& path) {
    clear();
    morvane::platform::ensureFreeImage();
    const std::string fullPath = ofToDataPath(path, false);
    std::vector<ofGifFrame> frames;
    ofGifMemoryReservation reservation;
    int loopCount = 1;
    bool ok = false;
    try {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(fullPath, ec)) {
            error_ = "no such file";
        } else {
            ok = loadFrames(fullPath, frames, reservation, loopCount, error_);
        }
    } catch (const std::exception& e) {
        error_ = e.what();
        ok = false;
    }
    if (!ok) {
        ofLogError(kModule) << "could not read " << fullPath << ": " << error_;
        return false;
    }
    frames_ = std::move(frames);
    reservation_ = std::move(reservation);
    loopCount_ = loopCount;
    return true;
}

std::vector<ofGifFrame> ofGifFrames::takeFrames(ofGifMemoryReservation& reservation) {
    reservation = std::move(reservation_);
    std::vector<ofGifFrame> frames = std::move(frames_);
    clear();
    return frames;
}

bool ofGifFrames::save(const std::string& path) const {
    const std::string fullPath = ofToDataPath(path, false);
    if (frames_.empty()) {
        ofLogError(kModule) << "no frames to write to " << fullPath;
        return false;
    }
    for (const ofGifFrame& frame : frames_) {
        if (frame.pixels.getWidth() != getWidth() || frame.pixels.getHeight() != getHeight()) {
            ofLogError(kModule) << "frames differ in size, not writing " << fullPath;
            return false;
        }
    }
    morvane::platform::ensureFreeImage();
    const bool ok = morvane::platform::writeThroughTemp(
        fullPath, [&](const std::string& temp) { return saveFrames(temp, frames_, loopCount_); });
    if (!ok) ofLogError(kModule) << "could not write " << fullPath;
    return ok;
}

void ofGifFrames::addFrame(const ofPixels& pixels, int delayMs) {
    if (!pixels.isAllocated()) return;
    frames_.push_back({pixels.getNumChannels() == 4 ? pixels : pixels.convertedTo(4), std::max(delayMs, 0)});
}

void ofGifFrames::clear() {
    frames_.clear();
    reservation_.release();
    loopCount_ = 0;
    error_.clear();
}

int ofGifFrames::getWidth() const {
    return frames_.empty() ? 0 : frames_.front().pixels.getWidth();
}
int ofGifFrames::getHeight() const {
    return frames_.empty() ? 0 : frames_.front().pixels.getHeight();
}

bool ofSaveGifStream(const std::string& path, const std::function<ofGifStreamStep(ofGifFrame& frame)>& next,
                     int loopCount) {
    const std::string fullPath = ofToDataPath(path, false);
    morvane::platform::ensureFreeImage();
    std::string reason;
    const bool ok = morvane::platform::writeThroughTemp(fullPath, [&](const std::string& temp) {
        MultiPtr multi(FreeImage_OpenMultiBitmap(FIF_GIF, temp.c_str(), TRUE, FALSE, TRUE, GIF_DEFAULT));
        if (!multi) {
            reason = "cannot create the file";
            return false;
        }
        int width = 0, height = 0;
        bool first = true;
        while (true) {
            ofGifFrame frame;
            const ofGifStreamStep step = next(frame);
            if (step == ofGifStreamStep::Abort) {
                reason = "the frames stopped coming";
                return false;
            }
            if (step == ofGifStreamStep::End) break;
            if (frame.pixels.getNumChannels() != 4) frame.pixels = frame.pixels.convertedTo(4);
            if (first) {
                width = frame.pixels.getWidth();
                height = frame.pixels.getHeight();
            }
            if (width < 1 || height < 1 || frame.pixels.getWidth() != width || frame.pixels.getHeight() != height) {
                reason = "a frame is empty or differs in size";
                return false;
            }
            if (!appendGifPage(multi.get(), frame, first, loopCount)) {
                reason = "a frame could not be encoded";
                return false;
            }
            first = false;
        }
        if (first) {
            reason = "no frames";
            return false;
        }
        if (!closeGif(multi, temp)) {
            reason = "the file could not be completed (is the disk full?)";
            return false;
        }
        return true;
    });
    if (!ok) ofLogError(kModule) << "could not write " << fullPath << (reason.empty() ? "" : ": " + reason);
    return ok;
}
