#pragma once
// For readers that take a path: each input is written to one file of this
// process, which the reader then opens as it would a user's file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

inline std::string fuzzInputFile(const uint8_t* data, size_t size, const std::string& extension) {
    static const std::string path = "/tmp/morvane-fuzz-" + std::to_string(getpid()) + extension;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  std::streamsize(size));
    return path;
}
