#pragma once
// One frame handed over by a capture device, turned into RGBA. The device (or
// the driver library converting for it) says the layout, size and row stride;
// none of it is trusted: a frame whose numbers do not add up is refused whole.
//
// Pure functions, any thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pixels.h"

namespace ofCameraFrame {

// Packed layouts a frame may arrive in (the driver library converts the
// device's own formats to one of these).
enum class Layout { rgb24, bgr24 };

// Largest side accepted, so a corrupt description cannot ask for a huge picture.
constexpr int kMaxSide = 8192;

struct Description {
    Layout layout = Layout::rgb24;
    int width = 0;
    int height = 0;
    // Bytes from one row to the next; 0 means packed (width x 3).
    size_t bytesPerLine = 0;
};

// Converts `bytes` bytes at `data` to RGBA (opaque, top row first) into `out`.
// False, with `out` untouched and the reason in `why` when given, for a size
// out of range, a stride shorter than a row, or fewer bytes than the picture needs.
bool toRGBA(const uint8_t* data, size_t bytes, const Description& frame, ofPixels& out, std::string* why = nullptr);

}  // namespace ofCameraFrame
