/*
 * Builds the tests' paths from two directories fixed at compile time by macros.
 */
#include "support/test_paths.h"

namespace morvane::test {

std::filesystem::path testDataDir() { return std::filesystem::path(MORVANE_TEST_DATA_DIR); }

std::filesystem::path makeScratchDir(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(MORVANE_BINARY_DIR) / "tests" / "scratch" / name;
    // Taking an error code makes both calls report filesystem errors here instead of throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace morvane::test
