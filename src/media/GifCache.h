#pragma once
// Animated GIFs decoded once per file and modification time for the whole
// process: every frame composited into a full RGBA picture with the time it
// ends. Decodes run on worker threads and are shared through futures, so boxes
// showing the same unchanged file share one decode and one set of frames.
//
// The cache keeps finished decodes that no box shows any more only while the
// bytes of all cached frames stay within a budget; beyond it, the least recently
// asked-for unused entries are dropped (and decoded again when asked for).
// Failed decodes are cached too, so an unchanged broken file is not read again.

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/image_limits.h"
#include "platform/pixels.h"

// Read-only once published; shared by reference counting.
struct GifData {
    // RGBA, one full canvas per frame, rows top to bottom.
    std::vector<ofPixels> frames;
    // Seconds; entry i is the sum of the durations of frames 0..i.
    std::vector<double> frameEndTimes;
    // Seconds; the last frame end time.
    double totalDuration = 0.0;
    // Bytes held by the frames.
    size_t byteSize = 0;
    // Their share of the process-wide budget of decoded GIFs, given back with the data.
    ofGifMemoryReservation reservation;
};

using GifDataRef = std::shared_ptr<const GifData>;
using GifDecode = std::shared_future<GifDataRef>;

// Shortest time a frame shows, milliseconds: smaller delays (0 included) count as this.
constexpr int kGifMinFrameMs = 10;
// How long a frame shows when the file gives it no delay at all, milliseconds.
constexpr int kGifDefaultFrameMs = 100;
// Bytes of decoded frames the cache may keep before it drops GIFs no box shows.
constexpr size_t kGifCacheBudgetBytes = size_t(512) * 1024 * 1024;

// Decodes one GIF file (an absolute path), keeping the decoder's frames
// rather than a copy of them. An empty reference when the file cannot be
// read, holds no frame, or is refused by the picture loader's limits, the
// budget of all decoded GIFs included (the loader logs why). Any thread.
GifDataRef decodeGif(const std::string& path);

// The cache entry name of a GIF: its weakly canonical absolute path, ":" and its
// last-write time in file-clock ticks (the path alone when the time cannot be read).
std::string gifCacheEntryName(const std::string& absolutePath);
// The absolute, weakly canonical path of a box's directory (data-folder relative).
std::string gifCanonicalPath(const std::string& directory);

// Joins the decode stored under the entry name, or starts decodeGif(path) on a
// worker thread and stores it. Never waits for a decode. Main thread (the cache
// is guarded by a mutex, so any thread is safe).
GifDecode gifCacheAcquire(const std::string& entryName, const std::string& path);

// Number of entries and bytes of finished frames now in the cache (for tests and
// the diagnostics panel).
size_t gifCacheEntryCount();
size_t gifCacheBytes();
// Replaces the budget (kGifCacheBudgetBytes at start); tests use small ones.
void setGifCacheBudget(size_t bytes);
// Drops every entry (tests); waits for a decode still running that no box holds.
void gifCacheClear();
