#pragma once
// Movie playback over FFmpeg. The file is opened on load (local files only: the
// "file" protocol is the only one FFmpeg may use, also for files a container
// refers to), then a decode thread of the player's own reads, decodes and
// converts frames ahead of the playhead into a small queue. update(), once a
// frame on the main thread, advances the player's clock, takes the frame due
// and never waits for the decoder; the texture is made and filled on the main
// thread only.
//
// Negative speeds play backwards (each step seeks to the frame under the
// playhead and decodes up to it, so backward playback follows as fast as the
// decoder can). A corrupt or truncated stream ends where the readable part ends.
//
// Sound: the movie's sound is decoded and resampled on the same thread into a
// bounded buffer that the process's sound output (SoundOutput) plays, in step
// with the picture. It is heard only while the movie plays forwards at normal
// speed with a volume above 0; at any other speed or direction it is dropped.
// Without an output device the movie plays silent and getAudioStatus() says so.
//
// Main thread for every call; a player is movable only while not loaded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gl/texture.h"
#include "platform/pixels.h"

class SoundOutput;
class SoundRing;

enum ofPixelFormat {
    OF_PIXELS_RGB = 0,
    OF_PIXELS_RGBA,
};

enum ofLoopType {
    OF_LOOP_NONE = 0x01,
    OF_LOOP_PALINDROME = 0x02,
    OF_LOOP_NORMAL = 0x03,
};

class ofVideoPlayer {
public:
    ofVideoPlayer();
    ~ofVideoPlayer();
    ofVideoPlayer(const ofVideoPlayer&) = delete;
    ofVideoPlayer& operator=(const ofVideoPlayer&) = delete;

    // RGB or RGBA pixels (RGBA by default); takes effect on the next load.
    void setPixelFormat(ofPixelFormat format);
    // Opens the movie (relative paths through ofToDataPath) and starts decoding,
    // paused at the first frame. A file that cannot be opened or holds no
    // decodable video stream logs one error line under "ofVideoPlayer", leaves the
    // player not loaded and sets getError().
    bool load(const std::string& path);
    // Stops the decode thread and releases the movie.
    void close();

    // Advances the clock and takes the frame due. Main thread, once a frame.
    void update();
    // A frame arrived in the last update().
    bool isFrameNew() const { return frameNew_; }

    bool isLoaded() const;
    void play();
    void stop();
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    bool isPlaying() const;
    // The clock reached the end (start, playing backwards) with OF_LOOP_NONE.
    bool getIsMovieDone() const { return done_; }
    // OF_LOOP_NORMAL (default) wraps at the ends; OF_LOOP_NONE stops there;
    // OF_LOOP_PALINDROME turns around.
    void setLoopState(ofLoopType state);

    // Playhead as a fraction of the duration; -1 when the duration is unknown.
    float getPosition() const;
    // Moves the playhead; the frame under it is shown once decoded, also while paused.
    void setPosition(float fraction);
    // setPosition calls since construction: every one restarts decoding.
    uint64_t getSeekCount() const { return seekCount_; }
    // 1 is normal speed; negative plays backwards.
    void setSpeed(float speed);
    float getSpeed() const { return speed_; }
    // Seconds; 0 when unknown.
    float getDuration() const;
    // As the container declares it; 0 when it does not.
    int getTotalNumFrames() const;
    float getWidth() const;
    float getHeight() const;
    // 0..1; 0 also stops decoding the sound.
    void setVolume(float volume);
    float getVolume() const { return volume_; }

    // The current frame, rows top to bottom (empty until the first frame).
    const ofPixels& getPixels() const { return pixels_; }
    // The current frame as a texture, filled on demand. Main thread.
    ofTexture& getTexture();

    // Why the last load failed; empty when it did not.
    const std::string& getError() const { return error_; }
    // What happens to the movie's sound: empty without an audio stream.
    std::string getAudioStatus() const;

    // Whether load() gives the movie's sound to the sound output (default on).
    // Off, nothing plays it: the caller takes it with readSound(). Takes
    // effect on the next load.
    void setSoundOutput(bool enabled) { soundOutputEnabled_ = enabled; }
    // Adds the sound due now, at the volume, into `out` (interleaved,
    // getSoundChannels() channels at getSoundRate() frames a second); returns
    // the frames of sound added. Any thread.
    size_t readSound(float* out, size_t frames);
    // 0 without sound.
    unsigned getSoundRate() const;
    unsigned getSoundChannels() const;
    // Frames of the movie's sound taken by the output (or readSound) since load.
    uint64_t getSoundFramesPlayed() const;

private:
    // Moves the clock and takes the frame due (update() without the sound).
    void advance();
    // Tells the decoder and the sound buffer whether sound is wanted now and
    // where the clock is.
    void syncSound();

    class Decoder;
    std::unique_ptr<Decoder> decoder_;
    std::shared_ptr<SoundRing> sound_;
    std::shared_ptr<SoundOutput> soundOutput_;
    bool soundOutputEnabled_ = true;
    ofPixelFormat pixelFormat_ = OF_PIXELS_RGBA;
    ofLoopType loopState_ = OF_LOOP_NORMAL;
    ofPixels pixels_;
    ofTexture texture_;
    bool textureStale_ = false;
    bool frameNew_ = false;
    bool paused_ = true;
    bool done_ = false;
    // OF_LOOP_NORMAL: the end was reported by the last update; the next one wraps.
    bool atEndShown_ = false;
    uint64_t seekCount_ = 0;
    // The last update found every frame of the stream decoded and taken.
    bool streamEnded_ = false;
    float speed_ = 1.0f;
    float volume_ = 1.0f;
    // Seconds of media time at the playhead, and of the frame on show (-1 none).
    double clock_ = 0.0;
    double shownTime_ = -1.0;
    // Steady-clock nanoseconds of the last update; 0 before the first.
    uint64_t lastUpdateNanos_ = 0;
    std::string error_;
    // Why the sound is not played (no device, a stream that failed, sound that
    // cannot be decoded); empty when it is.
    std::string soundProblem_;
};
