// A picture file as an image box or the interface loads it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "platform/image.h"
#include "platform/image_limits.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ofSetLogLevel(OF_LOG_FATAL_ERROR);
        // Bounded work per input: pictures declaring a larger side are
        // refused from their header, as the real limit refuses larger ones.
        ofSetImageMaxSide(2048);
        return true;
    }();
    (void)quiet;
    ofPixels pixels;
    if (ofLoadImage(pixels, fuzzInputFile(data, size, ".img"))) {
        if (!ofImageSizeError(pixels.getWidth(), pixels.getHeight()).empty()) std::abort();
    }
    return 0;
}
