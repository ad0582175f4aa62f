#pragma once
// Frames shared between processes on this machine through POSIX shared memory.
// This is the transport under the Spout and NDI stand-ins; other programs read
// Morvane's output through it, so the layout is fixed:
//
//   one object per sender, "/morvane-<kind>-<name>" (kind "spout" or "ndi")
//   64-byte little-endian header, then width x height x 4 bytes of pixels
//   offset  0  8 bytes  magic "MVFRAME1"
//   offset  8  uint32   header size (64)
//   offset 12  uint32   width
//   offset 16  uint32   height
//   offset 20  uint32   format: 1 = RGBA8, straight alpha, first row = top of picture
//   offset 24  uint64   sequence: odd while a frame is written, even when stable
//   offset 32  uint64   frames published so far
//   offset 40  uint64   time of the last frame, CLOCK_MONOTONIC nanoseconds
//   offset 48  16 bytes zero
//
// A sender that changes size puts a new object in place of its own under the
// same name; it unlinks the object when it stops, and remakes it when it finds
// it removed. A sender holds an exclusive lock (flock) on its object while it
// lives, taken before the object appears under its name (it is linked into
// place from a hidden name), so claiming a name is atomic: an object nobody
// holds is stale and may be replaced, one that another process holds is never
// touched (not even to remove it), and the second sender takes the next free
// name ("Morvane 2", "Morvane 3", ...).
// Readers copy a frame with pread, so an object that shrinks under them cannot
// fault, and keep it only when the sequence was even before and unchanged after.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixels.h"

namespace ofSharedFrame {

constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kFormatRGBA = 1;
// Largest side a reader accepts, so a corrupt header cannot ask for a huge copy.
constexpr uint32_t kMaxSide = 16384;

// "/morvane-<kind>-<name>", with every character of name outside A-Z a-z 0-9 . _ -
// replaced by "_" and the name cut to 64 characters.
std::string objectName(const std::string& kind, const std::string& senderName);

// Object names (with the leading "/") of the senders of this kind present now.
std::vector<std::string> listObjects(const std::string& kind);
// The sender names of the objects whose sender is alive (its lock is held),
// as they appear in the object names; objects left by a killed sender are not listed.
std::vector<std::string> listSenderNames(const std::string& kind);

}  // namespace ofSharedFrame

class ofSharedFrameWriter {
public:
    ofSharedFrameWriter() = default;
    ofSharedFrameWriter(const ofSharedFrameWriter&) = delete;
    ofSharedFrameWriter& operator=(const ofSharedFrameWriter&) = delete;
    ~ofSharedFrameWriter();

    // Creates the object for this kind and name at this size, replacing a
    // stale one of the same name. When a live sender holds that name, the next
    // free one is taken ("name 2", "name 3", ...; getSenderName tells which).
    // False, with the reason in lastError(), on failure.
    bool open(const std::string& kind, const std::string& senderName, int width, int height);
    // Publishes one RGBA frame, top row first; a new size recreates the object.
    bool publish(const uint8_t* rgba, int width, int height);
    // Unmaps and unlinks the object.
    void close();

    bool isOpen() const { return map_ != nullptr; }
    const std::string& getObjectName() const { return objectName_; }
    // The name taken by open(): the one asked for, or it with a number added.
    const std::string& getSenderName() const { return senderName_; }
    uint64_t getFramesPublished() const { return frames_; }
    const std::string& lastError() const { return error_; }

    // Names tried before open() gives up: the one asked for and this many more.
    static constexpr int kMaxNameSuffix = 99;
    // Frames between two checks that the object is still in /dev/shm.
    static constexpr int kFramesBetweenChecks = 30;

private:
    bool create(int width, int height);
    // False, with the reason in error_, for a size the layout cannot carry.
    bool validSize(int width, int height);
    void unmap();

    std::string kind_;
    std::string senderName_;
    std::string objectName_;
    int fd_ = -1;
    uint8_t* map_ = nullptr;
    size_t mapSize_ = 0;
    int width_ = 0;
    int height_ = 0;
    uint64_t frames_ = 0;
    int framesSinceCheck_ = 0;
    std::string error_;
};

class ofSharedFrameReader {
public:
    ofSharedFrameReader() = default;
    ofSharedFrameReader(const ofSharedFrameReader&) = delete;
    ofSharedFrameReader& operator=(const ofSharedFrameReader&) = delete;
    ~ofSharedFrameReader();

    // Follows the object of this name (as made by ofSharedFrame::objectName).
    // Opening may fail while no sender exists; read() keeps trying.
    void setObjectName(const std::string& objectName);
    const std::string& getObjectName() const { return objectName_; }

    // Copies the newest stable frame into pixels (RGBA, top row first). While
    // the writer is in the middle of a frame it waits briefly (at most about
    // kMaxWaitMicros in all) and tries again. False, with pixels untouched,
    // when there is no sender, no new frame since the last read (with onlyNew),
    // the header is not valid, or no stable frame could be copied in time.
    bool read(ofPixels& pixels, bool onlyNew = false);
    // What the last read() found.
    enum class Status { frame, noSender, noNewFrame, invalidHeader, busy };
    Status lastStatus() const { return status_; }
    bool isConnected() const { return fd_ >= 0; }
    static constexpr int kMaxWaitMicros = 4000;
    // Replaces that wait (0: a single try); fuzzing keeps each input short with it.
    void setMaxWaitMicros(int micros) { maxWaitMicros_ = micros < 0 ? 0 : micros; }
    uint64_t getFrameCount() const { return lastFrame_; }
    uint64_t getFrameTimeNanos() const { return lastTime_; }

    void close();

private:
    bool reopenIfReplaced();

    std::string objectName_;
    // Read with pread only: the object belongs to another process, which may
    // shrink it at any moment.
    int fd_ = -1;
    size_t objectSize_ = 0;
    uint64_t inode_ = 0;
    // Copy target, handed to the caller only once the copy is known stable.
    ofPixels scratch_;
    uint64_t lastFrame_ = 0;
    uint64_t lastTime_ = 0;
    int maxWaitMicros_ = kMaxWaitMicros;
    Status status_ = Status::noSender;
};
