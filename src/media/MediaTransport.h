#pragma once
// The playback state every time-based media box keeps (pictures with animated
// GIFs, movies, paint animations): how the picture is placed in the box, which
// part of the media plays, in which direction and how fast, and whether sound is
// heard. Saved with the box as the `media` element of its composition entry.
//
// Plain values with no GL; any thread, one transport used by one thread at a time.

#include <cstdint>

#include "platform/rectangle.h"

class ofXml;

// How the picture is placed in the box framebuffer. Stored as an integer; any
// other value is placed like Fit.
enum class MediaFitMode : int32_t {
    Custom = 0,   // size from the scale parameters, ignoring the media's aspect
    Fit = 1,      // contain
    Fill = 2,     // cover
    Stretch = 3,  // the whole target
    Native = 4,   // the media's own pixel size, centred
};

// What the playhead does at the edge of the range. Any value other than 0 and 1
// behaves as PingPong.
enum class MediaLoopMode : int32_t {
    Once = 0,
    Loop = 1,
    PingPong = 2,
};

struct MediaTransport {
    int32_t fitmode = int32_t(MediaFitMode::Native);
    int32_t loopmode = int32_t(MediaLoopMode::Loop);
    // Playhead, IN and OUT as fractions of the media's length, 0..1.
    float position = 0.0f;
    float rangein = 0.0f;
    float rangeout = 1.0f;
    // Speed factor, 0.25..4.
    float rate = 1.0f;
    // Audio volume, 0..1.
    float volume = 1.0f;
    bool playing = true;
    // The direction playback runs now; ping-pong flips it.
    bool reverse = false;
    // The direction the user chose; ping-pong leaves it, so it can be restored.
    bool userreverse = false;
    bool muted = true;

    // Decides what a candidate playhead that has run to or past the edge of the
    // range becomes, by the loop mode; may stop playback or flip `reverse`.
    // Returns whether the edge was passed (otherwise nothing changed).
    bool applyLoopMode(float& playhead);
};

// Orders and bounds the fields: 0 <= rangein <= rangeout <= 1, the playhead
// inside the range, rate 0.25..4, volume 0..1. Fit and loop modes are left alone.
void clampTransport(MediaTransport& transport);

// Reads the `media` child of a box element into the transport. False, leaving
// the transport untouched, when there is no such child. Missing children keep
// their fields; modes are clamped to their ranges, the rest as clampTransport.
bool readMediaState(const ofXml& boxElement, MediaTransport& transport);
// Appends a `media` child holding the transport (transform version 2).
void writeMediaState(ofXml& boxElement, const MediaTransport& transport);
// The integer in media/transformversion; 1 when either element is missing.
int32_t readMediaTransformVersion(const ofXml& boxElement);

// The rectangle, in target pixels, the media's picture is drawn into. Scales and
// offsets are the 0..1 box parameters (0.5 is neutral), zoom is clamped to
// 0.1..4; the manual width factor widens the Custom size (image 1, movie 2).
ofRectangle fitMediaRect(float mediaWidth, float mediaHeight, float targetWidth, float targetHeight, int32_t fitmode,
                         float scaleX, float scaleY, float offsetX, float offsetY, float zoom,
                         float manualWidthFactor);
