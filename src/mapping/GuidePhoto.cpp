#include "mapping/GuidePhoto.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/files.h"
#include "platform/image_limits.h"
#include "platform/log.h"

namespace {
constexpr const char* kModule = "mapping_advanced";
}  // namespace

// Shared between the owner and the decoding thread; whichever lets go last frees it.
struct GuidePhoto::Job {
    std::atomic<bool> done{false};
    bool ok = false;
    ofPixels pixels;
};

bool GuidePhoto::load(const std::string& path) {
    clear();
    if (path.empty()) return false;
    const std::string fullPath = ofToDataPath(path);
    ofImageHeader header;
    std::string error;
    if (!ofReadImageHeader(fullPath, header, error)) {
        ofLogWarning(kModule) << "guide photo " << fullPath << " cannot be read: " << error;
        return false;
    }
    if (header.width > 0) {
        if (const std::string size = ofImageSizeError(header.width, header.height); !size.empty()) {
            ofLogWarning(kModule) << "guide photo " << fullPath << ": " << size;
            return false;
        }
        std::string refusal;
        memory_ = reserveGpuMemory(GpuMemoryUse::GuidePhoto, gpuSurfaceBytes(header.width, header.height, 4),
                                   "guide photo " + fullPath + " (" + std::to_string(header.width) + "x" +
                                       std::to_string(header.height) + ")",
                                   &refusal);
        if (!memory_.granted()) {
            ofLogWarning(kModule) << refusal << ": not loaded; a smaller photo will do";
            return false;
        }
    }
    path_ = fullPath;
    job_ = std::make_shared<Job>();
    std::thread([job = job_, fullPath] {
        ofPixels pixels;
        const bool ok = ofLoadImage(pixels, fullPath);
        job->pixels = std::move(pixels);
        job->ok = ok;
        job->done.store(true, std::memory_order_release);
    }).detach();
    return true;
}

ofImage* GuidePhoto::ready() {
    if (job_ && job_->done.load(std::memory_order_acquire)) {
        const std::shared_ptr<Job> job = std::exchange(job_, nullptr);
        if (!job->ok) {
            ofLogWarning(kModule) << "guide photo " << path_ << " could not be decoded";
            memory_.release();
        } else if (!memory_.granted()) {
            // The header did not say its size: ask now that it is known.
            std::string refusal;
            memory_ = reserveGpuMemory(GpuMemoryUse::GuidePhoto,
                                       gpuSurfaceBytes(job->pixels.getWidth(), job->pixels.getHeight(), 4),
                                       "guide photo " + path_, &refusal);
            if (!memory_.granted()) ofLogWarning(kModule) << refusal << ": not loaded; a smaller photo will do";
        }
        if (job->ok && memory_.granted()) image_.setFromPixels(job->pixels);
        job->pixels.clear();
    }
    return image_.isAllocated() ? &image_ : nullptr;
}

void GuidePhoto::clear() {
    job_.reset();
    image_.clear();
    memory_.release();
    path_.clear();
}
