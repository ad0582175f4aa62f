// A frame handed over by a capture device: its description (layout, size, row
// stride) and its bytes, both as the device gave them, converted to RGBA.
// Input: 1 byte layout, 2 bytes width, 2 bytes height, 4 bytes stride (little
// endian), then the frame's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/camera_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    ofCameraFrame::Description frame;
    frame.layout = (data[0] & 1) ? ofCameraFrame::Layout::bgr24 : ofCameraFrame::Layout::rgb24;
    frame.width = int(data[1] | (data[2] << 8));
    frame.height = int(data[3] | (data[4] << 8));
    frame.bytesPerLine = size_t(data[5]) | (size_t(data[6]) << 8) | (size_t(data[7]) << 16) | (size_t(data[8]) << 24);
    ofPixels out;
    if (ofCameraFrame::toRGBA(data + 9, size - 9, frame, out)) {
        // A converted frame is exactly the size described, and was in the input.
        if (out.getWidth() != frame.width || out.getHeight() != frame.height) std::abort();
        if (size_t(frame.width) * 3 > size - 9) std::abort();
    }
    return 0;
}
