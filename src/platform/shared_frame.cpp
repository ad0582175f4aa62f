#include "platform/shared_frame.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/log.h"


namespace {

constexpr char kMagic[8] = {'M', 'V', 'F', 'R', 'A', 'M', 'E', '1'};
constexpr size_t kOffWidth = 12;
constexpr size_t kOffHeight = 16;
constexpr size_t kOffFormat = 20;
constexpr size_t kOffSequence = 24;
constexpr size_t kOffFrames = 32;
constexpr size_t kOffTime = 40;

// The header fields are little-endian; this machine is too, so plain loads and
// stores of aligned fields are the wire format.
static_assert(std::endian::native == std::endian::little, "shared frames assume a little-endian machine");

uint32_t load32(const uint8_t* base, size_t off) {
    uint32_t v = 0;
    std::memcpy(&v, base + off, sizeof v);
    return v;
}
void store32(uint8_t* base, size_t off, uint32_t v) { std::memcpy(base + off, &v, sizeof v); }

std::atomic_ref<uint64_t> field64(uint8_t* base, size_t off) {
    return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(base + off));
}

uint64_t monotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

std::string prefixFor(const std::string& kind) { return "morvane-" + kind + "-"; }

// What claiming an object name found.
enum class Claim { taken, busy, failed };

// Shared-memory objects are files of this folder; a claim links a new object
// into place under its name, which shm_open cannot do.
constexpr const char* kShmFolder = "/dev/shm";

std::string shmPath(const std::string& name) { return kShmFolder + name; }

// The inode now under the name; 0 when there is none.
uint64_t inodeAt(const std::string& name) {
    struct stat st {};
    return ::stat(shmPath(name).c_str(), &st) == 0 ? uint64_t(st.st_ino) : 0;
}

uint64_t inodeOf(int fd) {
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 ? uint64_t(st.st_ino) : 0;
}

// Whether a live process holds the object's lock (a live sender).
bool isHeld(int fd) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

std::atomic<uint64_t> gClaimCounter{0};

// Makes `name` name a new object of this process, locked before anyone can see
// it, and answers its descriptor in `fd`. The object is made under a hidden
// name of its own, locked, and then hard-linked to `name`, which fails when
// anything is there: the name is never free-but-unlocked for another sender's
// probe to remove. What is there already is removed only while this process
// holds its lock: a stale object (nobody held it) or `ownedFd`'s own object
// (a resize); one another process holds is left alone (busy).
Claim claimObject(const std::string& name, int& fd, std::string& error, int ownedFd = -1) {
    fd = -1;
    const std::string hidden = "/.morvane-claim-" + std::to_string(::getpid()) + "-" +
                               std::to_string(gClaimCounter.fetch_add(1));
    const int fresh = shm_open(hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fresh < 0) {
        error = "shm_open " + hidden + ": " + std::strerror(errno);
        return Claim::failed;
    }
    const auto fail = [&](Claim claim) {
        ::close(fresh);
        shm_unlink(hidden.c_str());
        return claim;
    };
    if (flock(fresh, LOCK_EX | LOCK_NB) != 0) {
        error = std::string("flock: ") + std::strerror(errno);
        return fail(Claim::failed);
    }
    const uint64_t owned = inodeOf(ownedFd);
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (::link(shmPath(hidden).c_str(), shmPath(name).c_str()) == 0) {
            shm_unlink(hidden.c_str());
            fd = fresh;
            return Claim::taken;
        }
        if (errno != EEXIST) {
            error = "link " + name + ": " + std::strerror(errno);
            return fail(Claim::failed);
        }
        // Something is there: ours to replace, stale, or a live sender's.
        const int existing = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (existing < 0) continue;  // gone in between: try the link again
        const uint64_t there = inodeOf(existing);
        const bool ours = owned != 0 && there == owned;
        const bool locked = ours || flock(existing, LOCK_EX | LOCK_NB) == 0;
        // Holding its lock, no other sender can replace it, so the name still
        // names this object when it is removed.
        if (locked && inodeAt(name) == there) shm_unlink(name.c_str());
        ::close(existing);
        if (!locked) return fail(Claim::busy);
    }
    error = "could not claim " + name + ": it keeps changing";
    return fail(Claim::failed);
}

// Removes the object under `name` when it is still the one open in `fd` (whose
// lock this process holds); an object another sender put there is left alone.
void unlinkIfOwn(const std::string& name, int fd) {
    const uint64_t own = inodeOf(fd);
    if (own != 0 && inodeAt(name) == own) shm_unlink(name.c_str());
}

}  // namespace

// ---- Names ----

namespace ofSharedFrame {

std::string objectName(const std::string& kind, const std::string& senderName) {
    std::string clean;
    for (char c : senderName) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        clean += ok ? c : '_';
        if (clean.size() == 64) break;
    }
    return "/" + prefixFor(kind) + clean;
}

std::vector<std::string> listObjects(const std::string& kind) {
    std::vector<std::string> out;
    const std::string prefix = prefixFor(kind);
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev/shm", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size()) out.push_back("/" + name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> listSenderNames(const std::string& kind) {
    std::vector<std::string> out;
    const size_t skip = 1 + prefixFor(kind).size();
    for (const std::string& obj : listObjects(kind)) {
        // Objects left behind by a program that was killed are not senders:
        // only one whose owner still holds its lock is listed.
        const int fd = shm_open(obj.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (fd < 0) continue;
        const bool alive = isHeld(fd);
        ::close(fd);
        if (alive) out.push_back(obj.substr(skip));
    }
    return out;
}

}  // namespace ofSharedFrame

// ---- Writer ----

ofSharedFrameWriter::~ofSharedFrameWriter() { close(); }

bool ofSharedFrameWriter::open(const std::string& kind, const std::string& senderName, int width, int height) {
    close();
    if (!validSize(width, height)) return false;
    kind_ = kind;
    for (int n = 1; n <= kMaxNameSuffix + 1; ++n) {
        const std::string name = n == 1 ? senderName : senderName + " " + std::to_string(n);
        const std::string object = ofSharedFrame::objectName(kind, name);
        const Claim claim = claimObject(object, fd_, error_);
        if (claim == Claim::failed) return false;
        if (claim == Claim::taken) {
            senderName_ = name;
            objectName_ = object;
            return create(width, height);
        }
    }
    error_ = "every name from \"" + senderName + "\" to \"" + senderName + " " + std::to_string(kMaxNameSuffix + 1) +
             "\" is used by another sender";
    return false;
}

bool ofSharedFrameWriter::validSize(int width, int height) {
    if (width <= 0 || height <= 0 || uint32_t(width) > ofSharedFrame::kMaxSide ||
        uint32_t(height) > ofSharedFrame::kMaxSide) {
        error_ = "invalid frame size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    return true;
}

// Sizes the object open in fd_ (freshly claimed, locked) and maps it. On a new
// size the old object is replaced by a new one under the same name rather
// than resized: readers notice the replacement and never see a header that
// disagrees with the object they read.
bool ofSharedFrameWriter::create(int width, int height) {
    if (!validSize(width, height)) return false;
    if (fd_ < 0 || map_) {
        // A new object replaces ours under the same name; ours is kept (and
        // locked) until the new one is in place, so the name is never free.
        int fresh = -1;
        std::string error;
        const Claim claim = claimObject(objectName_, fresh, error, fd_);
        unmap();
        if (claim != Claim::taken) {
            error_ = error.empty() ? "another sender took " + objectName_ : error;
            return false;
        }
        fd_ = fresh;
    }
    mapSize_ = ofSharedFrame::kHeaderSize + size_t(width) * size_t(height) * 4;
    if (ftruncate(fd_, off_t(mapSize_)) != 0) {
        error_ = std::string("ftruncate: ") + std::strerror(errno);
        unlinkIfOwn(objectName_, fd_);
        unmap();
        return false;
    }
    void* p = mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
        error_ = std::string("mmap: ") + std::strerror(errno);
        map_ = nullptr;
        unlinkIfOwn(objectName_, fd_);
        unmap();
        return false;
    }
    map_ = static_cast<uint8_t*>(p);
    std::memset(map_, 0, ofSharedFrame::kHeaderSize);
    std::memcpy(map_, kMagic, sizeof kMagic);
    store32(map_, 8, ofSharedFrame::kHeaderSize);
    store32(map_, kOffWidth, uint32_t(width));
    store32(map_, kOffHeight, uint32_t(height));
    store32(map_, kOffFormat, ofSharedFrame::kFormatRGBA);
    field64(map_, kOffFrames).store(frames_, std::memory_order_relaxed);
    width_ = width;
    height_ = height;
    error_.clear();
    return true;
}

bool ofSharedFrameWriter::publish(const uint8_t* rgba, int width, int height) {
    if (objectName_.empty() || rgba == nullptr) return false;
    if (map_ && ++framesSinceCheck_ >= kFramesBetweenChecks) {
        framesSinceCheck_ = 0;
        // Something removed our object from the folder (a cleaning script, a
        // user): readers could never find it again, so it is made anew.
        if (inodeAt(objectName_) != inodeOf(fd_)) {
            ofLogWarning("ofSharedFrameWriter") << objectName_ << " was removed; publishing it again";
            unmap();
        }
    }
    if (!map_ || width != width_ || height != height_) {
        if (!create(width, height)) return false;
    }
    auto seq = field64(map_, kOffSequence);
    const uint64_t s = seq.load(std::memory_order_relaxed);
    seq.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    std::memcpy(map_ + ofSharedFrame::kHeaderSize, rgba, size_t(width) * size_t(height) * 4);
    ++frames_;
    field64(map_, kOffFrames).store(frames_, std::memory_order_relaxed);
    field64(map_, kOffTime).store(monotonicNanos(), std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    seq.store(s + 2, std::memory_order_release);
    return true;
}

void ofSharedFrameWriter::unmap() {
    if (map_) munmap(map_, mapSize_);
    map_ = nullptr;
    mapSize_ = 0;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ofSharedFrameWriter::close() {
    // Unlinked while the lock is still held, so that no other sender can have
    // claimed the name in between, and only when the name is still ours.
    if (fd_ >= 0 && !objectName_.empty()) unlinkIfOwn(objectName_, fd_);
    unmap();
    width_ = height_ = 0;
}

// ---- Reader ----

ofSharedFrameReader::~ofSharedFrameReader() { close(); }

void ofSharedFrameReader::setObjectName(const std::string& objectName) {
    if (objectName == objectName_) return;
    close();
    objectName_ = objectName;
}

void ofSharedFrameReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    objectSize_ = 0;
    inode_ = 0;
}

bool ofSharedFrameReader::reopenIfReplaced() {
    if (objectName_.empty()) return false;
    const int fd = shm_open(objectName_.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        close();
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || size_t(st.st_size) < ofSharedFrame::kHeaderSize) {
        ::close(fd);
        close();
        return false;
    }
    if (fd_ >= 0 && uint64_t(st.st_ino) == inode_) {
        ::close(fd);
    } else {
        close();
        fd_ = fd;
        inode_ = uint64_t(st.st_ino);
        // Another object (a restarted or resized sender) counts its frames
        // from the start again: its first frames are new whatever their number.
        lastFrame_ = 0;
    }
    objectSize_ = size_t(st.st_size);
    return true;
}

bool ofSharedFrameReader::read(ofPixels& pixels, bool onlyNew) {
    status_ = Status::noSender;
    if (!reopenIfReplaced()) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(maxWaitMicros_);
    // Sleeps between tries grow from a few microseconds, so that a writer in
    // the middle of a frame gets to finish it and the next try starts right
    // after, rather than spinning against it.
    auto pause = std::chrono::microseconds(5);
    const auto waitBriefly = [&] {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(200));
        return true;
    };
    do {
        // Another process wrote this header: trust nothing before checking it
        // against the real size of the object.
        uint8_t header[ofSharedFrame::kHeaderSize];
        status_ = Status::invalidHeader;
        if (pread(fd_, header, sizeof header, 0) != ssize_t(sizeof header)) return false;
        if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return false;
        const uint32_t headerSize = load32(header, 8);
        const uint32_t w = load32(header, kOffWidth);
        const uint32_t h = load32(header, kOffHeight);
        const uint32_t format = load32(header, kOffFormat);
        if (headerSize != ofSharedFrame::kHeaderSize || format != ofSharedFrame::kFormatRGBA || w == 0 || h == 0 ||
            w > ofSharedFrame::kMaxSide || h > ofSharedFrame::kMaxSide) {
            return false;
        }
        const size_t bytes = size_t(w) * size_t(h) * 4;
        if (ofSharedFrame::kHeaderSize + bytes > objectSize_) return false;

        uint64_t before = 0;
        std::memcpy(&before, header + kOffSequence, sizeof before);
        status_ = Status::busy;
        if (before & 1u) continue;
        uint64_t frames = 0;
        uint64_t time = 0;
        std::memcpy(&frames, header + kOffFrames, sizeof frames);
        std::memcpy(&time, header + kOffTime, sizeof time);
        if (frames == 0) {
            // Created, nothing published yet.
            status_ = Status::noNewFrame;
            return false;
        }
        if (onlyNew && frames == lastFrame_) {
            status_ = Status::noNewFrame;
            return false;
        }
        if (scratch_.getWidth() != int(w) || scratch_.getHeight() != int(h) || scratch_.getNumChannels() != 4) {
            scratch_.allocate(int(w), int(h), 4);
        }
        // A short read means the object shrank under us: a new one follows.
        if (pread(fd_, scratch_.getData(), bytes, ofSharedFrame::kHeaderSize) != ssize_t(bytes)) {
            if (!reopenIfReplaced()) {
                status_ = Status::noSender;
                return false;
            }
            status_ = Status::busy;
            continue;
        }
        uint64_t after = 0;
        if (pread(fd_, &after, sizeof after, kOffSequence) != ssize_t(sizeof after)) continue;
        if (after == before) {
            std::swap(pixels, scratch_);
            lastFrame_ = frames;
            lastTime_ = time;
            status_ = Status::frame;
            return true;
        }
    } while (waitBriefly());
    return false;
}
