// The uniform lines of a .frag file, as a shader box reads them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shaders/ShaderGrammar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FragmentUniforms found = parseFragmentUniformText(
        std::string_view(reinterpret_cast<const char*>(data), size), [] { return 0.5f; });
    // Whatever the text says, every value that comes out is a finite number.
    for (int i = 0; i < found.parameters.size(); ++i) {
        if (!std::isfinite(found.parameters.getValue(i))) std::abort();
    }
    return 0;
}
