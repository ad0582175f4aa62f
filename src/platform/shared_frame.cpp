#include "platform/shared_frame.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>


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
    for (const std::string& obj : listObjects(kind)) out.push_back(obj.substr(skip));
    return out;
}

}  // namespace ofSharedFrame

// ---- Writer ----

ofSharedFrameWriter::~ofSharedFrameWriter() { close(); }

bool ofSharedFrameWriter::open(const std::string& kind, const std::string& senderName, int width, int height) {
    close();
    kind_ = kind;
    senderName_ = senderName;
    objectName_ = ofSharedFrame::objectName(kind, senderName);
    return create(width, height);
}

bool ofSharedFrameWriter::create(int width, int height) {
    unmap();
    if (width <= 0 || height <= 0 || uint32_t(width) > ofSharedFrame::kMaxSide ||
        uint32_t(height) > ofSharedFrame::kMaxSide) {
        error_ = "invalid frame size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    // A new object rather than a resize: readers notice the replacement and
    // never see a header that disagrees with the mapping they hold.
    shm_unlink(objectName_.c_str());
    fd_ = shm_open(objectName_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    if (fd_ < 0) {
        error_ = "shm_open " + objectName_ + ": " + std::strerror(errno);
        return false;
    }
    mapSize_ = ofSharedFrame::kHeaderSize + size_t(width) * size_t(height) * 4;
    if (ftruncate(fd_, off_t(mapSize_)) != 0) {
        error_ = std::string("ftruncate: ") + std::strerror(errno);
        unmap();
        shm_unlink(objectName_.c_str());
        return false;
    }
    void* p = mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
        error_ = std::string("mmap: ") + std::strerror(errno);
        map_ = nullptr;
        unmap();
        shm_unlink(objectName_.c_str());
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
    const bool had = map_ != nullptr;
    unmap();
    if (had && !objectName_.empty()) shm_unlink(objectName_.c_str());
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
    if (map_) munmap(map_, mapSize_);
    map_ = nullptr;
    mapSize_ = 0;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    inode_ = 0;
}

bool ofSharedFrameReader::reopenIfReplaced() {
    if (objectName_.empty()) return false;
    const int fd = shm_open(objectName_.c_str(), O_RDONLY, 0);
    if (fd < 0) {
        close();
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        close();
        return false;
    }
    const size_t size = size_t(st.st_size);
    if (map_ && uint64_t(st.st_ino) == inode_ && size == mapSize_) {
        ::close(fd);
        return true;
    }
    close();
    if (size < ofSharedFrame::kHeaderSize) {
        ::close(fd);
        return false;
    }
    void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    map_ = static_cast<uint8_t*>(p);
    mapSize_ = size;
    inode_ = uint64_t(st.st_ino);
    return true;
}

bool ofSharedFrameReader::read(ofPixels& pixels, bool onlyNew) {
    if (!reopenIfReplaced()) return false;
    if (std::memcmp(map_, kMagic, sizeof kMagic) != 0) return false;
    // Another process wrote this header: trust nothing before checking it
    // against the real size of the object.
    const uint32_t headerSize = load32(map_, 8);
    const uint32_t w = load32(map_, kOffWidth);
    const uint32_t h = load32(map_, kOffHeight);
    const uint32_t format = load32(map_, kOffFormat);
    if (headerSize != ofSharedFrame::kHeaderSize || format != ofSharedFrame::kFormatRGBA || w == 0 || h == 0 ||
        w > ofSharedFrame::kMaxSide || h > ofSharedFrame::kMaxSide) {
        return false;
    }
    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (ofSharedFrame::kHeaderSize + bytes > mapSize_) return false;

    auto seq = field64(map_, kOffSequence);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const uint64_t before = seq.load(std::memory_order_acquire);
        if (before & 1u) continue;
        const uint64_t frames = field64(map_, kOffFrames).load(std::memory_order_relaxed);
        if (frames == 0) return false;
        if (onlyNew && frames == lastFrame_) return false;
        if (pixels.getWidth() != int(w) || pixels.getHeight() != int(h) || pixels.getNumChannels() != 4) {
            pixels.allocate(int(w), int(h), 4);
        }
        std::memcpy(pixels.getData(), map_ + ofSharedFrame::kHeaderSize, bytes);
        const uint64_t time = field64(map_, kOffTime).load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (seq.load(std::memory_order_relaxed) == before) {
            lastFrame_ = frames;
            lastTime_ = time;
            return true;
        }
    }
    return false;
}
