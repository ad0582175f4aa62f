#pragma once
// The guide photo of a mapping: a picture shown behind the MAP+ editor's
// preview. A photo can be as large as a picture may be (16384 x 16384), and
// decoding one takes tens of seconds and gigabytes, so it is never decoded on
// the main thread: load() reads the file's header, asks the GPU-memory budget
// for the texture and starts a decode on a thread of its own; the picture is
// taken over (uploaded) by a later ready() on the main thread. A photo whose
// texture does not fit in the budget is refused with a log line saying so.
//
// Boxes, their cue drafts, copies and the boxes of a reloaded composition load
// the same photo again and again, so a photo is shared by everything that
// shows it: one decode per file at a time for the whole process, one set of
// pixels, one texture and one budget share. A photo is known by its full path
// and the file's size and modification time, so an edited file is decoded
// anew. A load while a decode of the same unchanged file runs joins it, even
// when everything that asked for it has let go meanwhile. The decoder cannot
// be stopped halfway; a decode nobody holds when it ends has its result
// dropped at once. The budget share is held until the decode has ended and,
// after that, for as long as anything holds the photo.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graph/GpuMemoryBudget.h"
#include "platform/image.h"

class GuidePhoto {
public:
    // Fills `pixels` from the picture at `fullPath`; false when it cannot.
    // Runs on a decode thread.
    using Decoder = std::function<bool(ofPixels& pixels, const std::string& fullPath)>;

    GuidePhoto() = default;
    ~GuidePhoto() { clear(); }
    GuidePhoto(const GuidePhoto&) = delete;
    GuidePhoto& operator=(const GuidePhoto&) = delete;

    // Lets the current photo go and loads `path` (relative paths against the
    // data folder), sharing what another holder of the same unchanged file
    // has: its finished picture, or its decode under way. False, with a log
    // line under "mapping_advanced", for an empty path, a file that is not a
    // readable picture, a photo whose texture the budget refuses, or a file
    // whose decode is already known to have failed; true when the photo is
    // shown or on its way. A decode that fails later is logged and leaves no
    // photo. Main thread.
    bool load(const std::string& path);
    // The photo when it is ready (its decode finished and its texture made),
    // else null. Takes a finished decode over; every holder of the photo gets
    // the same image. Main thread, GL context current.
    ofImage* ready();
    // Whether the photo has been taken over (pixels held).
    bool isAllocated() const;
    // A decode was started or joined and has not been taken over yet.
    bool isLoading() const;
    // Lets the photo go. The last holder frees its pixels, texture and budget
    // share, unless its decode still runs: then the share stays held until the
    // decode ends, and what the decode made is dropped then. Main thread.
    void clear();

    // Decodes of guide photos running in the process now, those nobody holds
    // any more included. Any thread.
    static int32_t decodesRunning();
    // Decodes of guide photos started since the program began. Any thread.
    static uint64_t decodesStarted();
    // Replaces the picture loader for the decodes started from now on; an
    // empty one puts the platform's back. For tests that must hold a decode
    // open. Main thread.
    static void setDecoder(Decoder decoder);

private:
    struct Shared;
    struct Registry;
    static Registry& registry();

    // The photo this holder shows, counted among its holders; null for none.
    std::shared_ptr<Shared> shared_;
};
