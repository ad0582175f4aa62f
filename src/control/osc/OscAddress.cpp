#include "control/osc/OscAddress.h"

namespace {

constexpr const char* kLoadPrefix = "/load";
constexpr const char* kCompositionFolder = "savefiles/";

}  // namespace

OscAddressParts splitOscAddress(const std::string& address) {
    const size_t first = address.find('/');
    if (first == std::string::npos) return {address, address};
    const size_t last = address.rfind('/');
    std::string rest = address.substr(first + 1);
    if (last != first) rest = rest.substr(0, last - first - 1);
    return {rest, address.substr(last + 1)};
}

std::optional<std::string> oscLoadPath(const std::string& address) {
    const std::string prefix = kLoadPrefix;
    if (address.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::string name = address.substr(prefix.size());
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    // One plain file name: no folder step of either kind, no drive, no NUL.
    if (name.find_first_of(std::string("/\\:\0", 4)) != std::string::npos) return std::nullopt;
    return std::string(kCompositionFolder) + name;
}
