/*
 * Checks a captured frame's description against the bytes supplied, then copies it into a
 * four-channel picture. All checks run before the output is touched, so a refusal leaves the
 * previous picture whole.
 */
#include "platform/camera_frame.h"

namespace ofCameraFrame {

bool toRGBA(const uint8_t* data, size_t bytes, const Description& frame, ofPixels& out, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxSide || frame.height > kMaxSide) {
        return refuse("frame size out of range");
    }
    const size_t row = size_t(frame.width) * 3;
    const size_t stride = frame.bytesPerLine == 0 ? row : frame.bytesPerLine;
    if (stride < row) return refuse("row stride shorter than a row");
    // The last row needs only its pixels, not a whole stride. Divided rather
    // than multiplied, so that a huge stride cannot wrap around.
    const size_t rowsAfterFirst = size_t(frame.height - 1);
    // The length test comes first so that bytes - row cannot wrap, and a single row skips the
    // division by zero. For 2 x 2 pixels with stride 8, row is 6: 14 bytes pass, 13 leave 7 and
    // are refused.
    if (data == nullptr || bytes < row || (rowsAfterFirst > 0 && stride > (bytes - row) / rowsAfterFirst)) {
        return refuse("frame shorter than its size");
    }

    // Storage is reused while the size stays the same.
    if (out.getWidth() != frame.width || out.getHeight() != frame.height || out.getNumChannels() != 4) {
        out.allocate(frame.width, frame.height, 4);
    }
    const bool bgr = frame.layout == Layout::bgr24;
    uint8_t* dst = out.getData();
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* src = data + stride * size_t(y);
        for (int x = 0; x < frame.width; ++x, src += 3, dst += 4) {
            dst[0] = bgr ? src[2] : src[0];
            dst[1] = src[1];
            dst[2] = bgr ? src[0] : src[2];
            dst[3] = 255;
        }
    }
    return true;
}

}  // namespace ofCameraFrame
