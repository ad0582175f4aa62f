#pragma once
// One GPU-memory budget for the whole process. Size limits on single inputs
// (the render size, an output's window size, a picture's sides) bound what one
// thing may take, not what all of them take together: eight output windows of
// the largest allowed size, or many boxes at a large render size, each within
// its own limit, add up to more memory than a graphics card (or, with software
// GL, the machine) has, and then no frame comes at all. So every large GPU
// allocation of the program asks this budget first, and what does not fit is
// refused with a sentence that says why, instead of being made.
//
// What asks: the framebuffer of every box at the render size (with the point
// cloud's depth buffer), the copies some boxes keep of a picture (a shader's
// "feedback", the frame-difference box's previous input, the depth-from-camera
// box's previous depth), the transition's output, the video box's frame and
// the receivers' pictures at their senders' sizes, the cue preview (Render),
// the live output windows' own framebuffers (Output), the mapping guide photos
// (GuidePhoto) and the paint boxes' scratch framebuffers (PaintScratch,
// through reserveGpuMemory).
// Small things (fonts, icons, previews, mask framebuffers) are not counted;
// they are part of the headroom the size leaves (GpuMemorySize.h says how the
// size is chosen for the machine).
//
// An allocation that is made again and again (a box that lacks its
// framebuffer, a copy that follows a picture's size) holds a GpuMemoryClaim
// (GpuMemoryClaim.h) rather than a bare reservation: after a refusal it asks
// again only once the budget has changed.
//
// kDefaultGpuMemoryBudgetBytes = 1 GiB is the size before the machine is
// known and where nothing about its memory can be learnt.
//
// Reservations are counted, not measured: a drawable's bytes are its pixels
// times its bytes per pixel (estimateWindowBytes for windows). Any thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

enum class GpuMemoryUse : int32_t { Render = 0, Output = 1, GuidePhoto = 2, PaintScratch = 3 };
inline constexpr int32_t kGpuMemoryUseCount = 4;

inline constexpr uint64_t kDefaultGpuMemoryBudgetBytes = uint64_t(1) << 30;

class GpuMemoryBudget;

// A share of the budget, held as long as what it pays for exists; given back
// when destroyed, released or moved over. An empty reservation (refused, or
// default-made) holds nothing. Movable, not copyable.
class GpuMemoryReservation {
public:
    GpuMemoryReservation() = default;
    GpuMemoryReservation(GpuMemoryReservation&& other) noexcept;
    GpuMemoryReservation& operator=(GpuMemoryReservation&& other) noexcept;
    GpuMemoryReservation(const GpuMemoryReservation&) = delete;
    GpuMemoryReservation& operator=(const GpuMemoryReservation&) = delete;
    ~GpuMemoryReservation() { release(); }

    bool granted() const { return budget_ != nullptr; }
    uint64_t bytes() const { return bytes_; }
    void release();

private:
    friend class GpuMemoryBudget;
    GpuMemoryBudget* budget_ = nullptr;
    GpuMemoryUse use_ = GpuMemoryUse::Render;
    uint64_t bytes_ = 0;
};

class GpuMemoryBudget {
public:
    explicit GpuMemoryBudget(uint64_t limitBytes = kDefaultGpuMemoryBudgetBytes) : limit_(limitBytes) {}
    GpuMemoryBudget(const GpuMemoryBudget&) = delete;
    GpuMemoryBudget& operator=(const GpuMemoryBudget&) = delete;

    // Grants `bytes` for `use` when they fit in what is left. Otherwise the
    // reservation is empty and `refusal` (when given) holds why, naming `what`:
    // "output_2 window 16384x16384 needs 3072 MiB of GPU memory; 812 MiB of
    // the 1024 MiB budget are left". A reservation of 0 bytes is granted.
    GpuMemoryReservation reserve(GpuMemoryUse use, uint64_t bytes, const std::string& what,
                                 std::string* refusal = nullptr);

    uint64_t limit() const;
    uint64_t used() const;
    uint64_t used(GpuMemoryUse use) const;
    uint64_t available() const;
    // A lower limit refuses new reservations until enough is given back; what
    // is held stays held. Tests use small limits.
    void setLimit(uint64_t limitBytes);
    // Counts the changes that can turn a refusal into a grant: a share given
    // back, a new limit. Equal counts mean a refused request would be refused
    // again.
    uint64_t changeCount() const;
    // Refusals since the process started, and the sentence of the last one
    // ("" before any): benchmarks stop on a refusal instead of timing boxes
    // that render nothing.
    uint64_t refusalCount() const;
    std::string lastRefusal() const;
    // Pictures left without their memory now: each holds a
    // GpuMemoryRefusalMark while it waits for room. Unlike refusalCount, a
    // picture asked for again and refused again counts once, and one that
    // fits later or goes away no longer counts.
    uint64_t refusedNow() const { return refusedNow_.load(); }

private:
    friend class GpuMemoryReservation;
    friend class GpuMemoryRefusalMark;
    void giveBack(GpuMemoryUse use, uint64_t bytes);

    mutable std::mutex mutex_;
    uint64_t limit_;
    uint64_t used_[kGpuMemoryUseCount] = {};
    std::atomic<uint64_t> changes_{0};
    uint64_t refusals_ = 0;
    std::string lastRefusal_;
    std::atomic<uint64_t> refusedNow_{0};
};

// One picture counted in the process budget's refusedNow while set: whatever
// the budget refused and waits for room holds one, so the count stays right
// however the holder goes (a grant, a release, its destruction). Main thread
// in practice, like the pictures it stands for.
class GpuMemoryRefusalMark {
public:
    GpuMemoryRefusalMark() = default;
    GpuMemoryRefusalMark(const GpuMemoryRefusalMark&) = delete;
    GpuMemoryRefusalMark& operator=(const GpuMemoryRefusalMark&) = delete;
    ~GpuMemoryRefusalMark() { set(false); }

    void set(bool refused);
    bool isSet() const { return set_; }

private:
    bool set_ = false;
};

// The process-wide budget (never destroyed, so reservations held by static
// objects can be given back at any time).
GpuMemoryBudget& gpuMemoryBudget();

// The one function the paint boxes' scratch framebuffers (and any other
// large GPU allocation added later) reserve through: gpuMemoryBudget().reserve.
GpuMemoryReservation reserveGpuMemory(GpuMemoryUse use, uint64_t bytes, const std::string& what,
                                      std::string* refusal = nullptr);

// Bytes of a width x height drawable of `bytesPerPixel`; 0 for a side below 1.
uint64_t gpuSurfaceBytes(int64_t width, int64_t height, uint64_t bytesPerPixel);
// Bytes a window's own framebuffer takes: front and back colour buffers (RGBA8)
// and a depth and stencil buffer (4 bytes), each `samples` times over when
// multisampled.
uint64_t estimateWindowBytes(int64_t width, int64_t height, int32_t samples);
// "1024 MiB": rounded up for what is needed, down for what is left.
std::string gpuMiBText(uint64_t bytes, bool roundUp = true);
