#pragma once
// Animated GIFs on the CPU. Reading composes every page onto the full canvas the
// way a player shows it (frame offsets, transparency and disposal methods), so
// each frame is a complete RGBA picture. Writing quantises each frame to its own
// 256-colour palette.
//
// No GL is involved: an object may be loaded or saved on a worker thread and then
// handed to the main thread. One object is not shared between threads at once.

#include <functional>
#include <string>
#include <vector>

#include "platform/image_limits.h"
#include "platform/pixels.h"

struct ofGifFrame {
    // RGBA, rows top to bottom, the size of the canvas when the frame was drawn:
    // a frame reaching past the logical screen grows the canvas for it and the
    // frames after it. Frames that cannot be decoded are left out.
    ofPixels pixels;
    // How long the frame shows, in milliseconds. The file stores hundredths of a
    // second, so a saved delay is rounded down to a multiple of 10. -1 when the
    // file gives none (no graphic control block); players pick their own default
    // and minimum.
    int delayMs = 0;
};

class ofGifFrames {
public:
    // Replaces the frames with those of a GIF file (path through ofToDataPath).
    // Files whose declared sizes pass the bounds of platform/image_limits.h,
    // or whose decoded frames do not fit the process-wide GIF memory budget
    // next to the GIFs already held, are refused before decoding. On failure logs one error line under
    // "ofGifFrames", leaves the object empty and keeps the reason in getError().
    bool load(const std::string& path);
    // Why the last load failed; empty after a load that succeeded.
    const std::string& getError() const { return error_; }

    // Writes the frames as an animated GIF (path through ofToDataPath), through a
    // temporary file renamed over the target. Needs at least one frame and all
    // frames the size of the first; otherwise logs an error and writes nothing.
    // Pixels with alpha below 128 become transparent, the rest opaque.
    bool save(const std::string& path) const;

    // Moves the frames out (the object is left empty) with the share of the
    // process-wide GIF memory budget they hold, so that a cache can keep them
    // without a second copy.
    std::vector<ofGifFrame> takeFrames(ofGifMemoryReservation& reservation);

    // Appends a frame; grey and RGB pixels are converted to RGBA. Empty pixels are
    // ignored. A negative delay is written as 0.
    void addFrame(const ofPixels& pixels, int delayMs);
    void clear();

    int getNumFrames() const { return int(frames_.size()); }
    bool empty() const { return frames_.empty(); }
    // Canvas size: the first frame's size (0 when empty).
    int getWidth() const;
    int getHeight() const;
    // index must be in 0..getNumFrames()-1.
    const ofGifFrame& getFrame(int index) const { return frames_[size_t(index)]; }
    const std::vector<ofGifFrame>& getFrames() const { return frames_; }

    // How many times the animation plays: 0 = forever (the default when writing),
    // 1 = once (what a file without a loop entry says), n = n times.
    int getLoopCount() const { return loopCount_; }
    void setLoopCount(int count) { loopCount_ = count < 0 ? 0 : count; }

private:
    std::vector<ofGifFrame> frames_;
    // The budget share of decoded frames (none for frames added by addFrame).
    ofGifMemoryReservation reservation_;
    int loopCount_ = 0;
    std::string error_;
};

// What the frame source of ofSaveGifStream answers for each call.
enum class ofGifStreamStep { Frame, End, Abort };

// Writes an animated GIF one frame at a time, so only one frame is held: calls
// `next` until it answers End (the file is complete) or Abort (nothing is
// written); each Frame answer fills the frame given (RGBA, the size of the
// first frame; pixels with alpha below 128 become transparent). The file is
// made under a temporary name and renamed over `path` only when every frame
// went in, so an existing file survives a failed or aborted write. Logs an
// error under "ofGifFrames" on failure. Any thread.
bool ofSaveGifStream(const std::string& path, const std::function<ofGifStreamStep(ofGifFrame& frame)>& next,
                     int loopCount = 0);
