#pragma once
// The file side of paint exports, with no GL: names, sizes and bounds, and the
// writer that encodes and writes the frames the box renders. The writer runs
// on a thread of its own, so the main thread renders frame i + 1 while frame i
// is being compressed and written; at most two frames wait between them.
// Every file goes through a temporary file renamed over the target, so a
// failed or cancelled export never destroys a file already at that path. A
// sequence is written into a hidden folder beside its files and moved in
// only once every frame is written, so one that stops halfway leaves the
// previous sequence as it was.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/pixels.h"

enum class PaintExportKind : int32_t { PngFrame = 0, PngSequence = 1, Gif = 2, SpriteSheet = 3 };

// One exported frame may take at most this many RGBA bytes (8192 x 8192).
inline constexpr uint64_t kPaintMaxExportFrameBytes = 256ull << 20;
// A sprite sheet may take at most this many RGBA bytes.
inline constexpr uint64_t kPaintMaxSpriteSheetBytes = 512ull << 20;
// Frames one sequence, GIF or sprite sheet may hold.
inline constexpr int kPaintMaxExportFrames = 10000;
// Pixels one export may render and encode across all its frames (2^32: about
// 2,000 frames of 1920 x 1080, 500 of 3840 x 2160), so that no export asks for
// hours of work.
inline constexpr uint64_t kPaintMaxExportPixels = 1ull << 32;

// The path unchanged when it ends in exactly `suffix` (case-sensitive), else
// with the suffix appended.
std::string appendSuffixIfMissing(const std::string& path, const std::string& suffix);
// "<base>_<number>.png", the number (from 1) padded with zeros to
// max(4, digits of frameCount).
std::string paintSequenceFileName(const std::string& base, int number, int frameCount);
// The multiplier clamped to 0.05..8 (1 for non-finite input).
float clampExportMultiplier(float multiplier);
// max(16, side) x multiplier, rounded and clamped to 16..16384.
int exportSide(int canvasSide, float multiplier);
// Milliseconds a frame shows: max(10, max(1, hold) x 1000 / max(fps, 0.1)).
int paintFrameTimeMs(int hold, float fps);
// Columns of a sprite sheet of `count` frames: the given ones, or ceil(sqrt(count)) below 1.
int spriteSheetColumns(int count, int columns);
// Why an export of `count` frames of w x h cannot be made ("" when it can).
std::string paintExportSizeError(PaintExportKind kind, int count, int width, int height, int columns);

struct PaintExportPlan {
    PaintExportKind kind = PaintExportKind::PngFrame;
    // The file, or for a sequence the folder.
    std::string path;
    // Sequence file names.
    std::string baseName = "paint_frame";
    int documentFrames = 1;
    // Frames that will be pushed (sprite sheet layout).
    int count = 1;
    int columns = 0;
};

class PaintExportWriter {
public:
    // Starts the writer thread.
    explicit PaintExportWriter(PaintExportPlan plan);
    // Abandons an unfinished export (nothing more is written) and waits.
    ~PaintExportWriter();
    PaintExportWriter(const PaintExportWriter&) = delete;
    PaintExportWriter& operator=(const PaintExportWriter&) = delete;

    // Hands over one frame (RGBA, straight alpha, rows from the top): `index`
    // is its place in the document (sequence numbers), `delayMs` how long it
    // shows (GIF). Waits while two frames are queued. False once the writer
    // has failed (the frame is dropped).
    bool push(int index, ofPixels pixels, int delayMs);
    // A frame pushed now would not wait (fewer than two are queued), or the
    // writer has stopped.
    bool ready() const;
    // Nothing more follows; returns at once.
    void close();
    // The writer thread has ended: every file written, or the export failed or was aborted.
    bool finished() const;
    // Frames the writer has taken and encoded (or is encoding).
    int framesTaken() const;
    // Nothing more follows: waits for the writer; true when every file was written.
    bool finish();
    // Stops: queued frames are dropped and unfinished files not written.
    void abort();
    // Why the export failed; empty while it has not.
    std::string error() const;

private:
    struct Item {
        int index = 0;
        ofPixels pixels;
        int delayMs = 0;
    };
    // Writer thread: waits for the next frame; false at the end or on abort.
    bool take(Item& item, bool& aborted);
    // The thread: run_ writes, run marks the end.
    void run();
    void run_();
    void fail(const std::string& why);
    bool writeSpriteSheet();
    bool writeSequence();

    PaintExportPlan plan_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_.
    std::deque<Item> queue_;
    bool closed_ = false;
    bool aborted_ = false;
    bool failed_ = false;
    std::string error_;
    int taken_ = 0;
    bool ended_ = false;
    std::thread thread_;
};
