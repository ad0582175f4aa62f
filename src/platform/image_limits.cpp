/*
 * Measures what a picture file declares, judges it against the limits, and keeps one process-wide
 * count of the bytes held for decoded GIF frames. ofReadImageHeader sends GIFs through a giflib
 * record walk and other formats through FreeImage's header-only load. Its results feed
 * ofImageSizeError and ofGifSizeError, which answer with an empty string for acceptable sizes. A
 * loader then charges the decoded size to a reservation, which adds it to the shared budget and
 * gives it back on release. Every access to that budget takes its mutex.
 */
#include "platform/image_limits.h"

#include <gif_lib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/files.h"
#include "platform/image_freeimage.h"

namespace {

std::string sizeText(int64_t width, int64_t height) { return std::to_string(width) + "x" + std::to_string(height); }

std::atomic<int> gImageMaxSide{kImageMaxSide};

struct GifBudget {
    std::mutex mutex;
    uint64_t inUse = 0;
    uint64_t limit = kGifTotalDecodedBytes;
    std::function<void()> reclaimer;
};

// Built on the first call, which the language makes thread-safe, so a reservation made during
// static initialisation still finds a constructed budget.
GifBudget& gifBudget() {
    static GifBudget budget;
    return budget;
}

bool tryReserve(uint64_t bytes) {
    GifBudget& b = gifBudget();
    std::lock_guard<std::mutex> lock(b.mutex);
    // Compares by subtraction because inUse + bytes could wrap; the first test keeps limit - bytes
    // from going below zero. With a limit of 1024 MiB and 900 in use, asking for 200 fails, as 900
    // > 824.
    if (bytes > b.limit || b.inUse > b.limit - bytes) return false;
    b.inUse += bytes;
    return true;
}

// Rounds up, so a single byte reads as 1 MiB rather than 0.
std::string mibText(uint64_t bytes) { return std::to_string((bytes + (uint64_t(1) << 20) - 1) >> 20) + " MiB"; }

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Walks the records of a GIF without decoding any picture data: the canvas
// from the screen descriptor, and each frame's image descriptor.
bool readGifHeader(const std::string& path, ofImageHeader& header, std::string& error) {
    int openError = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.c_str(), &openError));
    if (!gif) {
        const char* reason = GifErrorString(openError);
        error = std::string("not a readable GIF: ") + (reason ? reason : "error " + std::to_string(openError));
        return false;
    }
    header.width = gif->SWidth;
    header.height = gif->SHeight;
    header.frames = 0;
    header.canvasWidth = gif->SWidth;
    header.canvasHeight = gif->SHeight;
    // A graphic control block precedes the image it applies to, so the flag waits here until the
    // next image descriptor takes it.
    bool pendingDelay = false;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) break;
        if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) break;
            ++header.frames;
            header.largestFrameWidth = std::max(header.largestFrameWidth, gif->Image.Width);
            header.largestFrameHeight = std::max(header.largestFrameHeight, gif->Image.Height);
            // The sum is made in 64 bits. A 100 wide screen with a 50 wide frame at left 80 gives
            // a canvas 130 wide, while header.width stays 100.
            header.canvasWidth = std::max(header.canvasWidth, int64_t(gif->Image.Left) + gif->Image.Width);
            header.canvasHeight = std::max(header.canvasHeight, int64_t(gif->Image.Top) + gif->Image.Height);
            // Pushed before the frame's data is read, so a frame cut off in its data is still
            // counted and the entries stay in step with header.frames.
            header.frameHasDelay.push_back(pendingDelay);
            pendingDelay = false;
            int codeSize = 0;
            GifByteType* block = nullptr;
            // The compressed blocks are stepped over without being unpacked; the next record can
            // only be found after the last of them.
            if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR) break;
            while (block != nullptr) {
                if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) break;
            }
            // The loop above ends normally with a null block, so a block still set means a read
            // failed and the walk stops with the frames found so far.
            if (block != nullptr) break;
        } else if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) break;
            if (code == GRAPHICS_EXT_FUNC_CODE) pendingDelay = true;
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) break;
            }
            if (block != nullptr) break;
        }
    } while (record != TERMINATE_RECORD_TYPE);
    // A file cut short still shows the frames before the cut, as the decoder
    // does; a file without any frame is no picture.
    if (header.frames == 0) {
        error = "GIF holds no frame";
        return false;
    }
    return true;
}

}  // namespace

void ofSetImageMaxSide(int side) { gImageMaxSide = side >= 1 && side <= kImageMaxSide ? side : kImageMaxSide; }

std::string ofImageSizeError(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return "picture of " + sizeText(width, height) + " pixels is empty";
    // Read once, so the test and the message use the same limit even if another thread changes it
    // meanwhile.
    const int64_t side = gImageMaxSide.load();
    if (width > side || height > side) {
        return "picture of " + sizeText(width, height) + " pixels is larger than the " + sizeText(side, side) +
               " this program can show";
    }
    return {};
}

std::string ofGifSizeError(int64_t width, int64_t height, int64_t frames) {
    std::string error = ofImageSizeError(width, height);
    if (!error.empty()) return error;
    const uint64_t perFrame = uint64_t(width) * uint64_t(height) * 4;
    // Dividing the limit avoids overflow in the product. At 1000x1000 a frame takes 4,000,000
    // bytes: 134 frames pass, 135 are refused with 514 MiB in the message.
    if (frames > 0 && perFrame > kGifMaxDecodedBytes / uint64_t(frames)) {
        const uint64_t mib = (perFrame * uint64_t(frames)) >> 20;
        return "GIF of " + std::to_string(frames) + " frames of " + sizeText(width, height) + " pixels needs " +
               std::to_string(mib) + " MiB decoded, more than the " + std::to_string(kGifMaxDecodedBytes >> 20) +
               " MiB allowed";
    }
    return {};
}

bool ofReadImageHeader(const std::string& path, ofImageHeader& header, std::string& error) {
    // The GIF walk grows maxima and appends to frameHasDelay, so values left from an earlier file
    // would mix into this one.
    header = {};
    const std::string fullPath = ofToDataPath(path);
    morvane::platform::ensureFreeImage();
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(fullPath.c_str(), 0);
    // The file's content decides first; its name counts only when the signature is not recognised.
    if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(fullPath.c_str());
    if (fif == FIF_GIF) return readGifHeader(fullPath, header, error);
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) {
        error = "not a picture format this program reads";
        return false;
    }
    if (!FreeImage_FIFSupportsNoPixels(fif)) return true;
    morvane::platform::DibPtr dib(FreeImage_Load(fif, fullPath.c_str(), FIF_LOAD_NOPIXELS));
    if (!dib) {
        error = "could not read the picture's header";
        return false;
    }
    header.width = int(FreeImage_GetWidth(dib.get()));
    header.height = int(FreeImage_GetHeight(dib.get()));
    header.largestFrameWidth = header.width;
    header.largestFrameHeight = header.height;
    return true;
}

// ---- The budget of every decoded GIF ----

ofGifMemoryReservation::ofGifMemoryReservation(ofGifMemoryReservation&& other) noexcept
    : bytes_(std::exchange(other.bytes_, 0)) {}

ofGifMemoryReservation& ofGifMemoryReservation::operator=(ofGifMemoryReservation&& other) noexcept {
    if (this != &other) {
        // Gives back this object's own share before taking over the other's. The total in use does
        // not change for the moved bytes, and without the self check a self-move would lose the
        // share.
        release();
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

bool ofGifMemoryReservation::reserve(uint64_t bytes, std::string& error) {
    if (bytes == 0 || tryReserve(bytes)) {
        bytes_ += bytes;
        return true;
    }
    // The reclaimer is copied under the lock but called after it is dropped: freeing GIFs releases
    // reservations, which lock the same non-recursive mutex and would deadlock.
    std::function<void()> reclaimer;
    {
        GifBudget& b = gifBudget();
        std::lock_guard<std::mutex> lock(b.mutex);
        reclaimer = b.reclaimer;
    }
    if (reclaimer) {
        reclaimer();
        if (tryReserve(bytes)) {
            bytes_ += bytes;
            return true;
        }
    }
    error = "its decoded frames (" + mibText(bytes) + ") do not fit next to the " + mibText(ofGifMemoryInUse()) +
            " other GIFs hold; all GIFs together may take " + mibText(ofGetGifMemoryBudget());
    return false;
}

void ofGifMemoryReservation::release() {
    if (bytes_ == 0) return;
    GifBudget& b = gifBudget();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.inUse -= std::min(b.inUse, bytes_);
    bytes_ = 0;
}

uint64_t ofGifMemoryInUse() {
    std::lock_guard<std::mutex> lock(gifBudget().mutex);
    return gifBudget().inUse;
}

// Lowering the budget takes nothing from existing reservations; new ones fail until enough has
// been released.
void ofSetGifMemoryBudget(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(gifBudget().mutex);
    gifBudget().limit = bytes;
}

uint64_t ofGetGifMemoryBudget() {
    std::lock_guard<std::mutex> lock(gifBudget().mutex);
    return gifBudget().limit;
}

// A reserve call that has already copied the old reclaimer may still run it after this returns, so
// what it uses must outlive such calls.
void ofSetGifMemoryReclaimer(std::function<void()> reclaimer) {
    std::lock_guard<std::mutex> lock(gifBudget().mutex);
    gifBudget().reclaimer = std::move(reclaimer);
}
