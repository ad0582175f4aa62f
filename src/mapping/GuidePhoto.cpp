#include "mapping/GuidePhoto.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/files.h"
#include "platform/image_limits.h"
#include "platform/log.h"

namespace {
constexpr const char* kModule = "mapping_advanced";

// What a photo is known by: its canonical full path, size and modification
// time, so that a file edited or replaced since is another photo. Empty when
// the file cannot be looked at (then nothing is shared and the loader says why).
std::string photoIdentity(const std::string& fullPath) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(fullPath, ec);
    if (ec) canonical = fullPath;
    const uintmax_t size = std::filesystem::file_size(canonical, ec);
    if (ec) return {};
    const auto time = std::filesystem::last_write_time(canonical, ec);
    if (ec) return {};
    return canonical.string() + "\n" + std::to_string(size) + "\n" +
           std::to_string(int64_t(time.time_since_epoch().count()));
}
}  // namespace

// One photo file as decoded once for every holder. Fields marked "registry"
// are guarded by the registry's mutex; the rest belong to the main thread,
// except `fullPath` and `identity`, which never change.
struct GuidePhoto::Shared {
    std::string identity;
    std::string fullPath;
    // registry: GuidePhoto objects that hold this photo.
    int32_t holders = 0;
    // registry: the decode thread has not finished yet.
    bool decoding = true;
    // registry: the decode's outcome and picture, until taken over.
    bool decoded = false;
    ofPixels pixels;
    // registry: given back when the decode failed or was dropped, else when
    // the last holder lets go.
    GpuMemoryReservation memory;
    // The decode's result was taken over (or failed and was said so).
    bool takenOver = false;
    bool failed = false;
    // The texture every holder draws.
    ofImage image;
};

// Every photo decoding or held, by identity.
struct GuidePhoto::Registry {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<Shared>> photos;
    Decoder decoder;
    std::atomic<int32_t> running{0};
    std::atomic<uint64_t> started{0};

    // Forgets `shared` when it is still the photo of its identity. Mutex held.
    void forget(const std::shared_ptr<Shared>& shared) {
        const auto found = photos.find(shared->identity);
        if (found != photos.end() && found->second == shared) photos.erase(found);
    }
};

// Never destroyed, so a decode thread still running at exit finds it.
GuidePhoto::Registry& GuidePhoto::registry() {
    static Registry* r = new Registry();
    return *r;
}

bool GuidePhoto::load(const std::string& path) {
    if (path.empty()) {
        clear();
        return false;
    }
    Registry& r = registry();
    const std::string fullPath = ofToDataPath(path);
    const std::string identity = photoIdentity(fullPath);

    if (!identity.empty()) {
        // The same unchanged file: share its picture or its decode under way.
        std::shared_ptr<Shared> joined;
        if (shared_ && shared_->identity == identity) {
            joined = shared_;
        } else {
            std::lock_guard<std::mutex> lock(r.mutex);
            const auto found = r.photos.find(identity);
            if (found != r.photos.end()) {
                joined = found->second;
                ++joined->holders;
            }
        }
        if (joined) {
            if (joined != shared_) {
                clear();
                shared_ = std::move(joined);
            }
            if (!shared_->failed) return true;
            clear();
            return false;
        }
    }

    clear();
    ofImageHeader header;
    std::string error;
    if (!ofReadImageHeader(fullPath, header, error)) {
        ofLogWarning(kModule) << "guide photo " << fullPath << " cannot be read: " << error;
        return false;
    }
    auto shared = std::make_shared<Shared>();
    shared->identity = identity;
    shared->fullPath = fullPath;
    shared->holders = 1;
    if (header.width > 0) {
        if (const std::string size = ofImageSizeError(header.width, header.height); !size.empty()) {
            ofLogWarning(kModule) << "guide photo " << fullPath << ": " << size;
            return false;
        }
        std::string refusal;
        shared->memory = reserveGpuMemory(
            GpuMemoryUse::GuidePhoto, gpuSurfaceBytes(header.width, header.height, 4),
            "guide photo " + fullPath + " (" + std::to_string(header.width) + "x" + std::to_string(header.height) + ")",
            &refusal);
        if (!shared->memory.granted()) {
            ofLogWarning(kModule) << refusal << ": not loaded; a smaller photo will do";
            return false;
        }
    }

    Decoder decoder;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        // A file that cannot be looked at is not shared: nothing could tell
        // whether it is still the same picture.
        if (!identity.empty()) r.photos[identity] = shared;
        decoder = r.decoder;
    }
    if (!decoder) decoder = [](ofPixels& pixels, const std::string& file) { return ofLoadImage(pixels, file); };
    r.running.fetch_add(1);
    r.started.fetch_add(1);
    shared_ = shared;
    std::thread([shared = std::move(shared), decoder = std::move(decoder)] {
        ofPixels pixels;
        const bool ok = decoder(pixels, shared->fullPath);
        Registry& reg = registry();
        // Freed after the lock is given back.
        ofPixels dropped;
        {
            std::lock_guard<std::mutex> lock(reg.mutex);
            shared->decoding = false;
            shared->decoded = ok;
            if (shared->holders == 0) {
                // Nobody wants it any more: drop the result now rather than
                // keep gigabytes for a photo no box shows.
                dropped = std::move(pixels);
                shared->decoded = false;
                shared->memory.release();
                reg.forget(shared);
            } else if (ok) {
                shared->pixels = std::move(pixels);
            } else {
                shared->memory.release();
            }
        }
        reg.running.fetch_sub(1);
    }).detach();
    return true;
}

ofImage* GuidePhoto::ready() {
    if (!shared_) return nullptr;
    Shared& shared = *shared_;
    if (!shared.takenOver) {
        ofPixels pixels;
        bool ok = false;
        {
            std::lock_guard<std::mutex> lock(registry().mutex);
            if (shared.decoding) return nullptr;
            pixels = std::move(shared.pixels);
            ok = shared.decoded;
        }
        shared.takenOver = true;
        if (!ok) {
            ofLogWarning(kModule) << "guide photo " << shared.fullPath << " could not be decoded";
            shared.failed = true;
        } else {
            std::string refusal;
            {
                std::lock_guard<std::mutex> lock(registry().mutex);
                if (!shared.memory.granted()) {
                    // The header did not say its size: ask now that it is known.
                    shared.memory = reserveGpuMemory(GpuMemoryUse::GuidePhoto,
                                                     gpuSurfaceBytes(pixels.getWidth(), pixels.getHeight(), 4),
                                                     "guide photo " + shared.fullPath, &refusal);
                    shared.failed = !shared.memory.granted();
                }
            }
            if (shared.failed) ofLogWarning(kModule) << refusal << ": not loaded; a smaller photo will do";
        }
        if (!shared.failed) shared.image.setFromPixels(pixels);
    }
    return shared.image.isAllocated() ? &shared.image : nullptr;
}

bool GuidePhoto::isAllocated() const {
    return shared_ && shared_->image.isAllocated();
}

bool GuidePhoto::isLoading() const {
    return shared_ && !shared_->takenOver;
}

void GuidePhoto::clear() {
    if (!shared_) return;
    const std::shared_ptr<Shared> shared = std::exchange(shared_, nullptr);
    Registry& r = registry();
    ofPixels dropped;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        // While the decode runs the photo stays known, so that a load of the
        // same file joins it instead of starting another; the decode drops its
        // result and gives the share back when it ends.
        if (--shared->holders > 0 || shared->decoding) return;
        r.forget(shared);
        dropped = std::move(shared->pixels);
        shared->memory.release();
    }
    // The texture goes on the main thread, here.
    shared->image.clear();
}

int32_t GuidePhoto::decodesRunning() {
    return registry().running.load();
}

uint64_t GuidePhoto::decodesStarted() {
    return registry().started.load();
}

void GuidePhoto::setDecoder(Decoder decoder) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().decoder = std::move(decoder);
}
