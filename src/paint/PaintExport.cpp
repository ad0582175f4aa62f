/*
 * Names and sizes paint exports, checks them against the limits, and writes frames to disk on a
 * thread of its own. The caller hands frames over with push() and ends with close() or finish();
 * on the writer's thread, take() gets them in the order pushed. One mutex guards the queue and the
 * flags, and one condition variable wakes both sides when these change. A failure or an abort
 * empties the queue and stops both sides; the first error message is the one kept.
 */
#include "paint/PaintExport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/files.h"
#include "platform/image.h"
#include "platform/image_gif.h"
#include "platform/log.h"

// ---- Names and sizes ----

std::string appendSuffixIfMissing(const std::string& path, const std::string& suffix) {
    // The comparison minds case, so "a.PNG" with the suffix ".png" becomes "a.PNG.png".
    if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return path;
    }
    return path + suffix;
}

std::string paintSequenceFileName(const std::string& base, int number, int frameCount) {
    // At least four digits, more when the frame count needs them, so that names sort in frame
    // order: number 7 of 12000 frames ends in "_00007.png".
    const size_t width = std::max<size_t>(4, std::to_string(std::max(frameCount, 0)).size());
    std::string digits = std::to_string(std::max(number, 0));
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return base + "_" + digits + ".png";
}

float clampExportMultiplier(float multiplier) {
    return std::isfinite(multiplier) ? std::clamp(multiplier, 0.05f, 8.0f) : 1.0f;
}

int exportSide(int canvasSide, float multiplier) {
    // The lower bound applies before and after scaling: a side of 100 at 0.05 would be 5 and
    // becomes 16.
    const double side = double(std::max(16, canvasSide)) * double(clampExportMultiplier(multiplier));
    return int(std::clamp(std::lround(side), 16L, 16384L));
}

int paintFrameTimeMs(int hold, float fps) {
    // A rate that is not finite counts as 0.1 frames a second, as do rates below it, which keeps
    // the division away from zero. A hold of 3 at 24 frames a second gives 125 ms; results under
    // 10 ms are raised to 10.
    const double f = std::isfinite(fps) ? std::max(double(fps), 0.1) : 0.1;
    return int(std::max(10.0, double(std::max(1, hold)) * 1000.0 / f));
}

int spriteSheetColumns(int count, int columns) {
    if (columns >= 1) return columns;
    // Without a set number of columns the sheet comes out near square: 10 frames have a root of
    // 3.16, so 4 columns.
    return std::max(1, int(std::ceil(std::sqrt(double(std::max(count, 1))))));
}

// Returns the reason for the first limit exceeded, or an empty string when the export fits.
// Negative sizes and counts are taken as 0, and the products are formed in 64 bits.
std::string paintExportSizeError(PaintExportKind kind, int count, int width, int height, int columns) {
    const uint64_t frameBytes = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * 4;
    if (frameBytes > kPaintMaxExportFrameBytes) {
        return "a frame of " + std::to_string(width) + " x " + std::to_string(height) + " is larger than " +
               std::to_string(kPaintMaxExportFrameBytes >> 20) + " MB";
    }
    if (count > kPaintMaxExportFrames) {
        return std::to_string(count) + " frames are more than " + std::to_string(kPaintMaxExportFrames);
    }
    const uint64_t totalPixels = uint64_t(std::max(count, 0)) * uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
    if (totalPixels > kPaintMaxExportPixels) {
        return std::to_string(count) + " frames of " + std::to_string(width) + " x " + std::to_string(height) +
               " are more than " + std::to_string(kPaintMaxExportPixels / 1000000) + " million pixels in all";
    }
    if (kind == PaintExportKind::SpriteSheet) {
        const int cols = std::min(spriteSheetColumns(count, columns), std::max(count, 1));
        // Rounds up, so a last row that is only partly filled still counts: 10 frames in 4 columns
        // take 3 rows.
        const int rows = (std::max(count, 1) + cols - 1) / cols;
        const uint64_t sheetW = uint64_t(cols) * uint64_t(std::max(width, 0));
        const uint64_t sheetH = uint64_t(rows) * uint64_t(std::max(height, 0));
        if (sheetW * sheetH * 4 > kPaintMaxSpriteSheetBytes || sheetW > 65535 || sheetH > 65535) {
            return "a sprite sheet of " + std::to_string(sheetW) + " x " + std::to_string(sheetH) +
                   " is larger than " + std::to_string(kPaintMaxSpriteSheetBytes >> 20) + " MB or 65535 pixels";
        }
    }
    return {};
}

// ---- Writer ----

PaintExportWriter::PaintExportWriter(PaintExportPlan plan) : plan_(std::move(plan)) {
    // Started in the constructor's body, when the mutex and the other members the thread uses
    // already exist.
    thread_ = std::thread([this] { run(); });
}

PaintExportWriter::~PaintExportWriter() {
    // After finish() the thread is joined and nothing is left to do. Otherwise the export is given
    // up, since a std::thread destroyed while joinable ends the program.
    if (!thread_.joinable()) return;
    abort();
    thread_.join();
}

bool PaintExportWriter::push(int index, ofPixels pixels, int delayMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Blocks while two frames wait, so a slow disk holds the caller back instead of letting pixels
    // pile up in memory.
    changed_.wait(lock, [&] { return queue_.size() < 2 || failed_ || aborted_; });
    if (failed_ || aborted_ || closed_) return false;
    queue_.push_back({index, std::move(pixels), delayMs});
    changed_.notify_all();
    return true;
}

// Lets a caller ask before push() instead of blocking in it. It is also true after a failure or an
// abort, when push() returns false at once.
bool PaintExportWriter::ready() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size() < 2 || failed_ || aborted_ || ended_;
}

void PaintExportWriter::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Frames already queued are still written; take() reports the end only once the queue is
        // empty.
        closed_ = true;
    }
    changed_.notify_all();
}

bool PaintExportWriter::finished() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
}

int PaintExportWriter::framesTaken() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
}

bool PaintExportWriter::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    // The mutex must be free during the join, because the writer needs it to take the remaining
    // frames and to set ended_.
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return !failed_ && !aborted_;
}

// Does not wait for the thread: the writer notices at its next take(), and a file it is saving
// meanwhile is not interrupted.
void PaintExportWriter::abort() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        aborted_ = true;
        queue_.clear();
    }
    changed_.notify_all();
}

std::string PaintExportWriter::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

// Must be called without holding the mutex, which it locks itself.
void PaintExportWriter::fail(const std::string& why) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failed_) error_ = why;
        failed_ = true;
        queue_.clear();
    }
    changed_.notify_all();
}

// Waits for a frame or for the end. When it returns false, `aborted` tells an orderly end (false)
// from an abort or failure (true), and callers use it to decide whether to keep what they have.
bool PaintExportWriter::take(Item& item, bool& aborted) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !queue_.empty() || closed_ || aborted_ || failed_; });
    aborted = aborted_ || failed_;
    if (aborted || queue_.empty()) return false;
    item = std::move(queue_.front());
    queue_.pop_front();
    ++taken_;
    changed_.notify_all();
    return true;
}

bool PaintExportWriter::writeSpriteSheet() {
    const int cols = spriteSheetColumns(plan_.count, plan_.columns);
    const int rows = (std::max(plan_.count, 1) + cols - 1) / cols;
    ofPixels sheet;
    int tileW = 0, tileH = 0, k = 0;
    Item item;
    bool aborted = false;
    while (take(item, aborted)) {
        const ofPixels& tile = item.pixels;
        // The tile size is known only from the first frame, so the size check and the allocation
        // wait for it.
        if (k == 0) {
            tileW = tile.getWidth();
            tileH = tile.getHeight();
            const std::string tooLarge = paintExportSizeError(PaintExportKind::SpriteSheet, plan_.count, tileW, tileH, cols);
            if (!tooLarge.empty()) {
                fail(tooLarge);
                return false;
            }
            sheet.allocate(cols * tileW, rows * tileH, 4);
            // Cells that get no frame stay transparent.
            std::memset(sheet.getData(), 0, sheet.getTotalBytes());
        }
        // The row copies below rely on this: equal sizes, four bytes a pixel, and a free cell in
        // the grid.
        if (tile.getWidth() != tileW || tile.getHeight() != tileH || tile.getNumChannels() != 4 || k >= cols * rows) {
            fail("a frame differs in size from the first");
            return false;
        }
        // Cells fill from left to right, then downwards: with 4 columns, frame 5 lands in column 1
        // of row 1.
        const int ox = tileW * (k % cols);
        const int oy = tileH * (k / cols);
        // Copied row by row, because a row of the sheet spans the tiles of all columns.
        for (int y = 0; y < tileH; ++y) {
            std::memcpy(sheet.getData() + sheet.getPixelIndex(ox, oy + y), tile.getData() + tile.getPixelIndex(0, y),
                        size_t(tileW) * 4);
        }
        ++k;
    }
    if (aborted) return false;
    if (k == 0) {
        fail("no frames");
        return false;
    }
    if (!ofSaveImage(sheet, appendSuffixIfMissing(plan_.path, ".png"))) {
        fail("cannot write " + plan_.path);
        return false;
    }
    return true;
}

bool PaintExportWriter::writeSequence() {
    namespace fs = std::filesystem;
    // Hidden, and unique to this writer: two exports into one folder, from
    // this program or another, never share their unfinished files.
    static const uint64_t processToken = (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
    static std::atomic<unsigned> serial{0};
    char token[40];
    std::snprintf(token, sizeof token, "%016llx-%u", static_cast<unsigned long long>(processToken), serial.fetch_add(1));
    const fs::path folder(plan_.path);
    const fs::path staging = folder / ("." + plan_.baseName + ".export-" + token);
    std::error_code ec;
    // create_directory also returns false, without an error code, when the folder already exists,
    // so a folder left by someone else is not reused.
    if (!fs::create_directory(staging, ec) || ec) {
        fail("cannot create " + staging.string());
        return false;
    }
    std::vector<std::string> names;
    Item item;
    bool aborted = false;
    bool ok = true;
    while (ok && take(item, aborted)) {
        // Numbered by the frame's own index, starting from 1, with the width set by the whole
        // document's frame count.
        const std::string name = paintSequenceFileName(plan_.baseName, item.index + 1, plan_.documentFrames);
        if (ofSaveImage(item.pixels, (staging / name).string())) {
            names.push_back(name);
        } else {
            fail("cannot write " + (folder / name).string());
            ok = false;
        }
    }
    // A failed or aborted export ends before the renames, so the previous sequence stays
    // untouched.
    ok = ok && !aborted;
    // Every frame is written: the files replace the previous sequence's.
    for (size_t i = 0; ok && i < names.size(); ++i) {
        // Files move one at a time; if one fails, those before it are already replaced, which the
        // message reports.
        fs::rename(staging / names[i], folder / names[i], ec);
        if (ec) {
            fail("cannot move " + names[i] + " into " + folder.string() + ": " + ec.message() + " (" +
                 std::to_string(i) + " of " + std::to_string(names.size()) + " files were replaced)");
            ok = false;
        }
    }
    // Runs after success and failure alike; an error in this clean-up does not change the result.
    fs::remove_all(staging, ec);
    return ok;
}

void PaintExportWriter::run() {
    // Kept apart from run_() so that ended_ is set whichever return it leaves by.
    run_();
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
}

void PaintExportWriter::run_() {
    Item item;
    bool aborted = false;
    switch (plan_.kind) {
        case PaintExportKind::PngFrame: {
            if (!take(item, aborted)) {
                if (!aborted) fail("no frame");
                return;
            }
            const std::string path = appendSuffixIfMissing(plan_.path, ".png");
            if (!ofSaveImage(item.pixels, path)) fail("cannot write " + path);
            return;
        }
        case PaintExportKind::PngSequence:
            writeSequence();
            return;
        case PaintExportKind::Gif: {
            const std::string path = appendSuffixIfMissing(plan_.path, ".gif");
            // The encoder pulls frames through this callback, which waits in take() and tells it
            // whether to go on, finish the file or give up.
            const bool ok = ofSaveGifStream(path, [&](ofGifFrame& frame) {
                if (!take(item, aborted)) return aborted ? ofGifStreamStep::Abort : ofGifStreamStep::End;
                frame.pixels = std::move(item.pixels);
                frame.delayMs = item.delayMs;
                return ofGifStreamStep::Frame;
            });
            // An abort is no write error and gets no message here; after a failure the first
            // message stands.
            if (!ok && !aborted) fail("cannot write " + path);
            return;
        }
        case PaintExportKind::SpriteSheet:
            writeSpriteSheet();
            return;
    }
}
