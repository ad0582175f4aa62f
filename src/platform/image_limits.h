#pragma once
// How large a picture the loaders accept. A file states its own size in a few
// header bytes; every loader reads that header first and refuses what lies
// beyond these bounds before a single pixel is decoded, so a small hostile
// file cannot make the program allocate gigabytes. Caches of decoded frames
// can plan with the same numbers. Any thread; no GL.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The largest width or height of a picture: the texture size limit that GL 3.2
// hardware and Mesa's software renderer both offer, so every picture that
// loads can be shown.
constexpr int kImageMaxSide = 16384;

// The most memory the decoded frames of one GIF may take: every frame is a
// full RGBA canvas (width x height x 4 bytes).
constexpr uint64_t kGifMaxDecodedBytes = uint64_t(512) << 20;

// The most memory the decoded frames of every GIF the process holds may take
// together: several GIFs each just under the per-file bound must not add up
// to more than the machine has.
constexpr uint64_t kGifTotalDecodedBytes = uint64_t(1) << 30;

// A share of the process-wide budget for decoded GIF frames, taken before the
// frames are decoded and given back when the reservation ends (destroyed,
// released or moved over). Movable, not copyable. Any thread.
class ofGifMemoryReservation {
public:
    ofGifMemoryReservation() = default;
    ofGifMemoryReservation(ofGifMemoryReservation&& other) noexcept;
    ofGifMemoryReservation& operator=(ofGifMemoryReservation&& other) noexcept;
    ofGifMemoryReservation(const ofGifMemoryReservation&) = delete;
    ofGifMemoryReservation& operator=(const ofGifMemoryReservation&) = delete;
    ~ofGifMemoryReservation() { release(); }

    // Adds `bytes` to this reservation. When the budget has no room, the
    // reclaimer (if any) is asked to free what it can and the reservation is
    // tried once more; false then, with the reason in `error`, and this
    // reservation unchanged.
    bool reserve(uint64_t bytes, std::string& error);
    void release();
    uint64_t bytes() const { return bytes_; }

private:
    uint64_t bytes_ = 0;
};

// Bytes reserved now by every reservation together.
uint64_t ofGifMemoryInUse();
// Replaces the budget (kGifTotalDecodedBytes at start); tests and fuzzing use small ones.
void ofSetGifMemoryBudget(uint64_t bytes);
uint64_t ofGetGifMemoryBudget();
// Called (on the reserving thread, without any lock of the budget held) when a
// reservation does not fit: frees what decoded GIFs nobody shows hold. It must
// not wait for a decode. Empty to remove.
void ofSetGifMemoryReclaimer(std::function<void()> reclaimer);

// Lowers the largest side accepted (kImageMaxSide at start; values above it or
// below 1 restore it). Fuzzing bounds the work of each input with it.
void ofSetImageMaxSide(int side);

// Empty when a picture of this size may be loaded; otherwise the reason, as a
// sentence for the log or a box's status ("picture of 65535x65535 pixels is
// larger than the 16384x16384 this program can show").
std::string ofImageSizeError(int64_t width, int64_t height);

// Empty when a GIF with this canvas and this many frames may be decoded;
// otherwise the reason (its side past kImageMaxSide, or its decoded frames past
// kGifMaxDecodedBytes).
std::string ofGifSizeError(int64_t width, int64_t height, int64_t frames);

// The size a picture file declares, read from its header without decoding the
// pixels (for GIFs: the canvas, and the largest side of any frame). False with
// the reason in `error` when the file cannot be read as a picture. Width and
// height are 0 for the few rare formats whose reader cannot stop after the
// header; their loaders check the size once decoded.
struct ofImageHeader {
    int width = 0;
    int height = 0;
    // GIF only: the number of frames, and the largest width and height a
    // single frame declares (the decoder allocates at that size).
    int frames = 1;
    int largestFrameWidth = 0;
    int largestFrameHeight = 0;
    // GIF only: the canvas every frame fits on, the logical screen grown to
    // each frame's right and bottom edge.
    int64_t canvasWidth = 0;
    int64_t canvasHeight = 0;
    // GIF only, one entry a frame in file order: whether a graphic control
    // block gives the frame its delay.
    std::vector<bool> frameHasDelay;
};
bool ofReadImageHeader(const std::string& path, ofImageHeader& header, std::string& error);
