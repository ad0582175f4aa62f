// An animated GIF as the image box and its frame cache load it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "platform/image_gif.h"
#include "platform/image_limits.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ofSetLogLevel(OF_LOG_FATAL_ERROR);
        // Bounded work per input: a GIF whose frames would decode to more
        // than this is refused before decoding, as the process-wide budget
        // refuses one that does not fit.
        ofSetGifMemoryBudget(uint64_t(32) << 20);
        ofSetImageMaxSide(2048);
        return true;
    }();
    (void)quiet;
    ofGifFrames gif;
    if (gif.load(fuzzInputFile(data, size, ".gif"))) {
        if (!ofGifSizeError(gif.getWidth(), gif.getHeight(), gif.getNumFrames()).empty()) std::abort();
    }
    return 0;
}
