/*
 * Decides whether a fixture folder may be written to, returning an empty string for yes and the
 * reason for no. The data folder and the candidate are both resolved through their links before
 * they are compared, so a linked data folder does not cause a false mismatch. If the candidate
 * already exists, its contents are then walked for links that lead out of it.
 */
#include "selftest/FixtureFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// Entries looked at inside the folder; a fixture folder holds a few dozen.
constexpr size_t kMaxEntriesChecked = 10000;

// Works on path text alone, so both arguments must already be resolved. For base /d/uishots,
// /d/uishots/a gives "a" and passes, /d/other gives "../other" and fails, and the base itself
// gives "." and passes.
bool isInside(const fs::path& path, const fs::path& base) {
    const fs::path relative = path.lexically_relative(base);
    if (relative.empty()) return false;
    const auto first = relative.begin();
    return first == relative.end() || *first != "..";
}

}  // namespace

std::string fixtureFolderProblem(const std::string& folder) {
    std::error_code ec;
    const fs::path dataRoot = fs::weakly_canonical(fs::path(ofToDataPath("", true)), ec);
    if (ec) return "cannot be checked: the data folder cannot be resolved (" + ec.message() + ")";
    const fs::path base = dataRoot / "uishots";
    // A link that leads nowhere resolves to its own name, which looks inside;
    // making the folder would then follow it wherever it points later.
    fs::path prefix;
    for (const fs::path& part : fs::path(folder).lexically_normal()) {
        prefix /= part;
        std::error_code linkError;
        if (fs::is_symlink(fs::symlink_status(prefix, linkError)) && !fs::exists(prefix, linkError)) {
            return "holds " + prefix.string() + ", a link that leads nowhere";
        }
    }
    const fs::path real = fs::weakly_canonical(fs::path(folder), ec);
    if (ec) return "cannot be checked (" + ec.message() + ")";
    if (!isInside(real, base)) return "leads to " + real.string() + ", outside " + base.string() + "/";

    if (!fs::is_directory(real, ec)) return std::string();
    size_t seen = 0;
    // The iterator does not descend into linked directories by default, so each link is judged by
    // its target instead. An iteration error ends the loop and is reported after it.
    for (fs::recursive_directory_iterator it(real, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (++seen > kMaxEntriesChecked) return "holds more than " + std::to_string(kMaxEntriesChecked) + " entries";
        std::error_code linkError;
        if (!it->is_symlink(linkError)) continue;
        const fs::path target = fs::weakly_canonical(it->path(), linkError);
        // Measured against the folder, not uishots, so a link to a sibling fixture folder is
        // refused too.
        if (linkError || !isInside(target, real)) {
            return "holds " + it->path().string() + ", a link to " +
                   (linkError ? std::string("a path that cannot be resolved") : target.string()) +
                   " outside the folder";
        }
    }
    if (ec) return "cannot be listed (" + ec.message() + ")";
    return std::string();
}
