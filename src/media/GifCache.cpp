/*
 * Turns GIF files into shared, ready-to-show frames and remembers them in one map. A caller
 * resolves a box's directory with gifCanonicalPath, makes an entry name from it, and hands both to
 * gifCacheAcquire, which returns a stored future or starts decodeGif on a worker. One mutex guards
 * the map, the use counter and the budget, and decoding itself runs outside it. Finished frames
 * leave the map in two ways: evictOverBudget when a new entry is about to be added, and
 * reclaimUnused, which is registered as the GIF memory reclaimer.
 */
#include "media/GifCache.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/files.h"
#include "platform/image_gif.h"
#include "platform/log.h"

namespace {

struct CacheEntry {
    GifDecode decode;
    // Order of the last acquire, for dropping the least recently used first.
    uint64_t lastUse = 0;
};

struct Cache {
    std::mutex mutex;
    std::map<std::string, CacheEntry> entries;
    uint64_t useCounter = 0;
    size_t budget = kGifCacheBudgetBytes;
};

Cache& cache() {
    static Cache instance;
    return instance;
}

bool isReady(const GifDecode& decode) {
    return decode.valid() && decode.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Bytes of the finished decode of an entry; 0 while decoding or after a failure.
size_t readyBytes(const CacheEntry& entry) {
    if (!isReady(entry.decode)) return 0;
    const GifDataRef& data = entry.decode.get();
    return data ? data->byteSize : 0;
}

// Only the cache's shared state holds the frames: no box shows them.
bool isUnused(const CacheEntry& entry) {
    // A running decode never counts as unused: releasing the last future of a std::async task
    // waits for the task, and that would happen under the cache mutex.
    if (!isReady(entry.decode)) return false;
    const GifDataRef& data = entry.decode.get();
    // A failed decode holds null, so neither eviction nor reclaiming drops it; it stays until
    // gifCacheClear.
    return data && data.use_count() == 1;
}

// Drops least recently used entries that no box shows until the finished frames
// fit the budget. Called with the mutex held.
void evictOverBudget(Cache& c) {
    size_t total = 0;
    for (const auto& [name, entry] : c.entries) total += readyBytes(entry);
    // With a 512 MB budget and unused decodes of 300, 200 and 100 MB, oldest first, the total of
    // 600 loses the 300 and the loop stops at 300.
    while (total > c.budget) {
        auto victim = c.entries.end();
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
            if (isUnused(it->second) && (victim == c.entries.end() || it->second.lastUse < victim->second.lastUse)) {
                victim = it;
            }
        }
        // Everything left is on show, still decoding or failed, so the cache stays over budget.
        if (victim == c.entries.end()) return;
        total -= readyBytes(victim->second);
        ofLogNotice("GifCache") << "dropping unused decode of " << victim->first;
        c.entries.erase(victim);
    }
}

// Drops every finished decode no box shows. Skipped while another thread
// holds the cache (a clear may be waiting for the very decode that asks).
void reclaimUnused() {
    Cache& c = cache();
    std::unique_lock<std::mutex> lock(c.mutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    for (auto it = c.entries.begin(); it != c.entries.end();) {
        if (isUnused(it->second)) {
            ofLogNotice("GifCache") << "dropping unused decode of " << it->first << " to make room for another GIF";
            it = c.entries.erase(it);
        } else {
            ++it;
        }
    }
}

void ensureReclaimer() {
    static std::once_flag once;
    std::call_once(once, [] { ofSetGifMemoryReclaimer(reclaimUnused); });
}

}  // namespace

GifDataRef decodeGif(const std::string& path) {
    ensureReclaimer();
    ofGifFrames gif;
    if (!gif.load(path) || gif.empty()) return nullptr;
    auto data = std::make_shared<GifData>();
    std::vector<ofGifFrame> frames = gif.takeFrames(data->reservation);
    data->frames.reserve(frames.size());
    double total = 0.0;
    for (ofGifFrame& frame : frames) {
        // A skipped frame adds neither pixels nor time, which keeps frames and frameEndTimes the
        // same length.
        if (!frame.pixels.isAllocated()) continue;
        if (frame.pixels.getNumChannels() == 4) {
            data->frames.push_back(std::move(frame.pixels));
        } else {
            data->frames.push_back(frame.pixels.convertedTo(4));
        }
        data->byteSize += data->frames.back().getTotalBytes();
        // Delays of -1, 0 and 40 ms become 100, 10 and 40 ms, giving end times of 0.1, 0.11 and
        // 0.15 seconds.
        const int ms = frame.delayMs < 0 ? kGifDefaultFrameMs : std::max(frame.delayMs, kGifMinFrameMs);
        total += double(ms) / 1000.0;
        data->frameEndTimes.push_back(total);
    }
    if (data->frames.empty()) return nullptr;
    data->totalDuration = total;
    return data;
}

std::string gifCanonicalPath(const std::string& directory) {
    const std::string absolute = ofToDataPath(directory, true);
    // Errors reported through the code and exceptions thrown by the path conversions both fall
    // back to the plain absolute path.
    try {
        std::error_code ec;
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ec);
        if (!ec) return canonical.string();
    } catch (const std::exception&) {
    }
    return absolute;
}

std::string gifCacheEntryName(const std::string& path) {
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return path;
    // A rewritten file gets a new name and so a new decode; the entry under its old name remains
    // until it is dropped.
    return path + ":" + std::to_string(int64_t(time.time_since_epoch().count()));
}

GifDecode gifCacheAcquire(const std::string& entryName, const std::string& path) {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    const uint64_t use = ++c.useCounter;
    auto found = c.entries.find(entryName);
    if (found != c.entries.end()) {
        found->second.lastUse = use;
        return found->second.decode;
    }
    // Runs only on a miss and before the new decode exists, so that decode's bytes first count at
    // a later miss.
    evictOverBudget(c);
    GifDecode decode = std::async(std::launch::async, [path] { return decodeGif(path); }).share();
    c.entries[entryName] = CacheEntry{decode, use};
    return decode;
}

size_t gifCacheEntryCount() {
    std::lock_guard<std::mutex> lock(cache().mutex);
    return cache().entries.size();
}

size_t gifCacheBytes() {
    std::lock_guard<std::mutex> lock(cache().mutex);
    size_t total = 0;
    for (const auto& [name, entry] : cache().entries) total += readyBytes(entry);
    return total;
}

void setGifCacheBudget(size_t bytes) {
    std::lock_guard<std::mutex> lock(cache().mutex);
    // Nothing is dropped here; the new budget applies at the next miss in gifCacheAcquire.
    cache().budget = bytes;
}

void gifCacheClear() {
    std::lock_guard<std::mutex> lock(cache().mutex);
    cache().entries.clear();
}
