/*
 * Captures camera frames on a background thread and hands the newest one to the caller. setup
 * opens the device once on the calling thread, then starts captureLoop, which polls, reads and
 * converts frames and reopens a lost device by itself. The frame, its fresh flag and the status
 * text pass between threads under mutex_. The descriptor, format and read buffer are used without
 * that lock, which works because setup and close touch them only while the capture thread is not
 * running.
 */
#include "platform/v4l2_grabber.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "platform/log.h"

namespace {

// A device that delivers nothing for this long is taken as lost and reopened.
constexpr int kStallMillis = 3000;
// Pause before each attempt to reopen. The loop sleeps through it, so close() can wait about this
// long for the thread to end.
constexpr int kRetryMillis = 1000;

// A signal can interrupt the call before it has done its work, so EINTR repeats it. Other errors
// go back to the caller with errno set.
int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = v4l2_ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

// capabilities covers the whole physical device, while device_caps covers just the opened node. A
// camera's metadata node would otherwise pass for a capture node.
uint32_t captureCaps(const v4l2_capability& cap) {
    return (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
}

}  // namespace

// The thread uses this object's members and must be joined first; destroying a joinable
// std::thread also terminates the program.
ofV4L2Grabber::~ofV4L2Grabber() { close(); }

std::vector<ofVideoDevice> ofV4L2Grabber::listDevices() const {
    std::vector<ofVideoDevice> devices;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("video", 0) != 0 || name.size() == 5) continue;
        if (!std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        // At most four digits remain after "video", so std::stoi below cannot go out of range and
        // throw.
        if (name.size() > 9) continue;
        ofVideoDevice device;
        device.id = std::stoi(name.substr(5));
        device.hardwareName = it->path().string();
        device.deviceName = device.hardwareName;
        // A node that cannot be opened, for example for lack of permission, stays in the list with
        // its path as its name.
        const int fd = ::open(device.hardwareName.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            v4l2_capability cap{};
            if (::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
                // cap.card is a fixed-size array, so the length is bounded by it instead of
                // relying on a terminating null.
                device.deviceName.assign(reinterpret_cast<const char*>(cap.card),
                                         strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
                const uint32_t caps = captureCaps(cap);
                device.bAvailable = (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & (V4L2_CAP_READWRITE | V4L2_CAP_STREAMING));
            }
            ::close(fd);
        }
        devices.push_back(device);
    }
    // Directory iteration has no defined order; sorting by number puts video2 before video10.
    std::sort(devices.begin(), devices.end(), [](const ofVideoDevice& a, const ofVideoDevice& b) { return a.id < b.id; });
    return devices;
}

// Takes mutex_ itself, so it must not be called with that mutex already held.
void ofV4L2Grabber::setStatus(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = text;
}

std::string ofV4L2Grabber::status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

// Runs in setup before the thread exists and later in the capture thread. The descriptor stays
// local until the checks have passed, so a failure closes it here and leaves fd_ alone.
bool ofV4L2Grabber::openDevice() {
    const std::string path = devicePath(deviceId_);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        setStatus("No camera device " + path);
        return false;
    }
    const int fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setStatus("Cannot open " + path + ": " + std::strerror(errno));
        return false;
    }
    v4l2_capability cap{};
    if (xioctl(fd, VIDIOC_QUERYCAP, &cap) != 0 || !(captureCaps(cap) & V4L2_CAP_VIDEO_CAPTURE)) {
        v4l2_close(fd);
        setStatus(path + " is not a video capture device");
        return false;
    }
    // libv4l2 converts whatever the device delivers into the format asked for.
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = uint32_t(std::clamp(width_, 1, ofCameraFrame::kMaxSide));
    fmt.fmt.pix.height = uint32_t(std::clamp(height_, 1, ofCameraFrame::kMaxSide));
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver may change the request and writes its choice back into fmt, so success alone does
    // not prove the pixel format. BGR is accepted too, since the layout is passed on to the
    // conversion.
    if (xioctl(fd, VIDIOC_S_FMT, &fmt) != 0 ||
        (fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 && fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_BGR24)) {
        v4l2_close(fd);
        setStatus(path + " offers no RGB capture");
        return false;
    }
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.timeperframe.numerator = 1;
    // The interval is a fraction of a second, 1/30 for 30 frames. The lower bound of 1 keeps the
    // denominator from being zero.
    parm.parm.capture.timeperframe.denominator = uint32_t(std::max(frameRate_, 1));
    // Not every device lets the rate be chosen; it then runs at its own.
    (void)xioctl(fd, VIDIOC_S_PARM, &parm);

    format_.layout = fmt.fmt.pix.pixelformat == V4L2_PIX_FMT_BGR24 ? ofCameraFrame::Layout::bgr24
                                                                    : ofCameraFrame::Layout::rgb24;
    format_.width = int(fmt.fmt.pix.width);
    format_.height = int(fmt.fmt.pix.height);
    format_.bytesPerLine = fmt.fmt.pix.bytesperline;
    // The device's own figure is used only as a read size; the frame is checked
    // against the width and height before it is converted.
    frameBytes_ = std::max<size_t>(fmt.fmt.pix.sizeimage, size_t(format_.width) * size_t(format_.height) * 3);
    // Sized for the granted format, not the requested one: 640 by 480 needs at least 921600 bytes.
    readBuffer_.assign(frameBytes_, 0);
    fd_ = fd;
    return true;
}

void ofV4L2Grabber::closeDevice() {
    if (fd_ >= 0) v4l2_close(fd_);
    fd_ = -1;
}

bool ofV4L2Grabber::setup(int deviceId, int width, int height, int frameRate) {
    // An earlier capture thread must be finished before the fields it reads are changed.
    close();
    deviceId_ = deviceId;
    width_ = width;
    height_ = height;
    frameRate_ = frameRate;
    // If this first open fails no thread is started, so the automatic retry applies only to a
    // camera that has been opened once.
    if (!openDevice()) return false;
    setStatus("Waiting for camera frames");
    // close() above left stop_ set; it has to be cleared before the thread starts, or the loop
    // would end at once.
    stop_ = false;
    thread_ = std::thread([this] { captureLoop(); });
    return true;
}

void ofV4L2Grabber::captureLoop() {
    using Clock = std::chrono::steady_clock;
    auto lastFrame = Clock::now();
    while (!stop_) {
        if (fd_ < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMillis));
            // Checked again after the sleep so that a close() in the meantime does not open the
            // device once more.
            if (stop_) break;
            if (openDevice()) {
                setStatus("Waiting for camera frames");
                // Without a new start time the silence from before the loss would count, and the
                // reopened device could be dropped at the first empty poll.
                lastFrame = Clock::now();
            }
            continue;
        }
        pollfd p{fd_, POLLIN, 0};
        // The 100 ms limit lets the loop notice stop_ and measure silence even when the camera
        // delivers nothing.
        const int ready = ::poll(&p, 1, 100);
        const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastFrame).count();
        if (ready < 0 && errno != EINTR) {
            closeDevice();
            setStatus("Camera " + devicePath(deviceId_) + " lost; retrying");
            continue;
        }
        // Timeouts and interrupted polls also arrive here; without an error flag the device is
        // kept until the silence exceeds kStallMillis.
        if (ready <= 0 || !(p.revents & POLLIN)) {
            if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) || silent > kStallMillis) {
                closeDevice();
                setStatus("Camera " + devicePath(deviceId_) + " stopped delivering frames; retrying");
            }
            continue;
        }
        const ssize_t n = v4l2_read(fd_, readBuffer_.data(), readBuffer_.size());
        if (n < 0) {
            // The descriptor is non-blocking, so EAGAIN only means that no frame is ready yet, not
            // that the camera is lost.
            if (errno == EAGAIN || errno == EINTR) continue;
            closeDevice();
            setStatus("Camera " + devicePath(deviceId_) + " lost; retrying");
            continue;
        }
        ofPixels frame;
        std::string why;
        // Conversion runs before the lock is taken, so takeNewFrame waits for no more than a move.
        // The byte count passed is what was read, not the buffer size.
        if (!ofCameraFrame::toRGBA(readBuffer_.data(), size_t(n), format_, frame, &why)) {
            setStatus("Malformed camera frame skipped: " + why);
            continue;
        }
        lastFrame = Clock::now();
        std::lock_guard<std::mutex> lock(mutex_);
        // A frame nobody has taken is replaced, so a slow caller gets the latest picture instead
        // of a queue.
        newest_ = std::move(frame);
        fresh_ = true;
        // Written directly because setStatus would lock the same mutex again and deadlock. An
        // empty status means that frames are arriving.
        status_.clear();
    }
}

bool ofV4L2Grabber::takeNewFrame(ofPixels& rgba) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!fresh_) return false;
    // Swapping avoids copying pixels. The caller's former buffer ends up in newest_, and clearing
    // fresh_ keeps it from being handed out as a frame.
    std::swap(rgba, newest_);
    fresh_ = false;
    return true;
}

void ofV4L2Grabber::close() {
    // The order matters: the thread must see stop_ and be joined before the descriptor it polls
    // and reads is closed. Calling this again, or before setup, does nothing harmful, as the join
    // and the close are both conditional.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    closeDevice();
}
