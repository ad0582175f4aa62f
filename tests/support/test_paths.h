#pragma once
#include <filesystem>
#include <string>

namespace morvane::test {

// tests/data in the source tree.
std::filesystem::path testDataDir();
// A fresh empty folder under the build tree for one test; removed and made again on each call.
std::filesystem::path makeScratchDir(const std::string& name);

}  // namespace morvane::test
