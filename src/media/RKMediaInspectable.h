#pragma once
// The second base of every box that shows time-based media (pictures and GIFs,
// movies, paint animations). The inspector's transport panel reaches a box's
// transport through it, by a dynamic cast from the selected box; a box that is
// not a media box has no transport panel.
//
// Main thread only.

#include <string>

#include "media/MediaTransport.h"

class RKMediaInspectable {
public:
    virtual ~RKMediaInspectable() = default;

    // The box's transport; both forms give the same record.
    virtual MediaTransport& mediaState() = 0;
    virtual const MediaTransport& mediaState() const = 0;
    // The media has more than one frame in time.
    virtual bool hasTimeline() const = 0;
    // `muted` and `volume` matter.
    virtual bool hasAudio() const = 0;
    // `fitmode` matters (the panel shows its fit strip).
    virtual bool hasFitMode() const = 0;
    // The media is loaded and its length is known.
    virtual bool isMediaReady() const = 0;
    // What the transport panel shows while the media is not ready.
    virtual std::string mediaStatusText() const = 0;
    // Length in seconds; 0 when unknown.
    virtual double mediaDuration() const = 0;
    // Number of frames; 0 or 1 for a still.
    virtual int mediaFrameCount() const = 0;
    // The playhead fraction of the frame `delta` frames away from the frame under
    // `position`, on the box's own frame grid.
    virtual float stepFrames(float position, int delta) const = 0;
    // Moves the playhead (clamped to 0..1).
    virtual void setMediaPosition(float fraction) = 0;
    // Steps whole frames inside the range and pauses.
    virtual void scrubFrames(int delta) = 0;
    // Moves the playhead to the start of the range in the current direction.
    virtual void jumpToRangeStart() = 0;
};
