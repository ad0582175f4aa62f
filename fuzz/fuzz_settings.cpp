// settings.xml as the program reads it at start: every key with its fallback,
// the live outputs with their clamps, then the document written back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingsValues values;
    if (!readSettingsText(std::string(reinterpret_cast<const char*>(data), size), values)) return 0;
    (void)writeSettingsText(values, values.liveOutputs.value_or(std::vector<LiveOutput>{}));
    return 0;
}
