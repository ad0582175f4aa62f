#pragma once
// Keeps the render size a test found and puts it back when it ends. A size of
// 0 (no theme loaded yet in this process) cannot be set and is left as it is.

#include <cstdint>

#include "graph/rk_constants.h"

namespace morvane::test {

class ScopedRenderSize {
public:
    // Only remembers the current size.
    ScopedRenderSize() : width_(renderWidth), height_(renderHeight) {}
    // Remembers the current size and sets this one.
    ScopedRenderSize(int32_t width, int32_t height) : ScopedRenderSize() {
        setRenderWidth(width);
        setRenderHeight(height);
    }
    ~ScopedRenderSize() {
        if (width_ > 0 && height_ > 0) {
            setRenderWidth(width_);
            setRenderHeight(height_);
        }
    }
    ScopedRenderSize(const ScopedRenderSize&) = delete;
    ScopedRenderSize& operator=(const ScopedRenderSize&) = delete;

private:
    int32_t width_;
    int32_t height_;
};

}  // namespace morvane::test
