#include "control/osc/OscAddress.h"

#include <filesystem>

#include "platform/files.h"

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
    // No absolute path, no drive, no other separator, no NUL.
    if (name.empty() || name.front() == '/') return std::nullopt;
    if (name.find_first_of(std::string("\\:\0", 3)) != std::string::npos) return std::nullopt;
    // Subfolders are fine; "." and ".." steps are not, whatever they lead to.
    for (const auto& step : std::filesystem::path(name)) {
        if (step == "." || step == "..") return std::nullopt;
    }
    // Resolved (links followed), the file must still lie inside the folder.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(ofToDataPath(kCompositionFolder), ec);
    if (ec) return std::nullopt;
    const std::filesystem::path target = std::filesystem::weakly_canonical(folder / name, ec);
    if (ec) return std::nullopt;
    const std::filesystem::path inside = target.lexically_relative(folder);
    if (inside.empty() || *inside.begin() == ".." || *inside.begin() == ".") return std::nullopt;
    return std::string(kCompositionFolder) + name;
}
