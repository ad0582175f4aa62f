// A shared frame object written by another process: header and pixels as
// they lie in shared memory, read by the Spout and NDI receivers.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/shared_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string name = ofSharedFrame::objectName("ndi", "fuzz-" + std::to_string(getpid()));
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return 0;
    if (size > 0 && write(fd, data, size) != ssize_t(size)) {
        close(fd);
        return 0;
    }
    close(fd);
    ofSharedFrameReader reader;
    reader.setObjectName(name);
    // A header whose sequence says "being written" is tried once, not for
    // milliseconds: nobody writes here.
    reader.setMaxWaitMicros(0);
    ofPixels pixels;
    if (reader.read(pixels) && pixels.size() + ofSharedFrame::kHeaderSize > size) std::abort();
    (void)reader.read(pixels, true);
    shm_unlink(name.c_str());
    return 0;
}
