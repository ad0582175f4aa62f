#pragma once
// The guide photo of a mapping: a picture shown behind the MAP+ editor's
// preview. A photo can be as large as a picture may be (16384 x 16384), and
// decoding one takes tens of seconds and gigabytes, so it is never decoded on
// the main thread: load() reads the file's header, asks the GPU-memory budget
// for the texture and starts a decode on a thread of its own; the picture is
// taken over (uploaded) by a later ready() on the main thread. A photo whose
// texture does not fit in the budget is refused with a log line saying so.

#include <cstdint>
#include <memory>
#include <string>

#include "graph/GpuMemoryBudget.h"
#include "platform/image.h"

class GuidePhoto {
public:
    GuidePhoto() = default;
    ~GuidePhoto() { clear(); }
    GuidePhoto(const GuidePhoto&) = delete;
    GuidePhoto& operator=(const GuidePhoto&) = delete;

    // Drops the current photo (and any decode under way) and starts loading
    // `path` (relative paths against the data folder). False, with a log line
    // under "mapping_advanced", for an empty path, a file that is not a
    // readable picture, or a photo whose texture the budget refuses; true
    // when the decode was started. A decode that fails later is logged and
    // leaves no photo. Main thread.
    bool load(const std::string& path);
    // The photo when it is ready (its decode finished and its texture made),
    // else null. Takes a finished decode over; main thread, GL context current.
    ofImage* ready();
    // Whether the photo has been taken over (pixels held).
    bool isAllocated() const { return image_.isAllocated(); }
    // A decode was started and has not been taken over yet.
    bool isLoading() const { return job_ != nullptr; }
    // Releases the photo, its budget share, and forgets any decode under way
    // (which ends on its own thread and frees what it made).
    void clear();

private:
    struct Job;
    std::shared_ptr<Job> job_;
    std::string path_;
    ofImage image_;
    GpuMemoryReservation memory_;
};
