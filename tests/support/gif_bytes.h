#pragma once
// GIF files written byte by byte, for the cases an encoder never writes: frames
// without a delay, frames reaching past the logical screen, frames that cannot
// be decoded. The palette is red, blue, green, white (indices 0..3).

#include <algorithm>
#include <cstdint>
#include <vector>

namespace morvane::test {

struct GifFrameBytes {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    // Hundredths of a second; -1 writes no graphic control block at all.
    int delayCs = 10;
    // Palette index every pixel of the frame takes.
    uint8_t index = 0;
};

inline std::vector<uint8_t> gifBytes(uint16_t width, uint16_t height, const std::vector<GifFrameBytes>& frames) {
    auto put16 = [](std::vector<uint8_t>& out, uint16_t v) {
        out.push_back(uint8_t(v & 0xff));
        out.push_back(uint8_t(v >> 8));
    };
    std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
    put16(g, width);
    put16(g, height);
    g.insert(g.end(), {0x91, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255});
    for (const GifFrameBytes& f : frames) {
        if (f.delayCs >= 0) {
            g.insert(g.end(), {0x21, 0xf9, 4, 1 << 2});
            put16(g, uint16_t(f.delayCs));
            g.insert(g.end(), {0, 0});
        }
        g.push_back(0x2c);
        put16(g, f.left);
        put16(g, f.top);
        put16(g, f.width);
        put16(g, f.height);
        g.push_back(0);
        // Minimum code size 2 (3-bit codes): a clear code before every pixel
        // keeps the code table from growing, which is valid LZW.
        std::vector<uint8_t> packed;
        uint32_t bits = 0;
        int count = 0;
        auto code = [&](uint32_t c) {
            bits |= c << count;
            count += 3;
            while (count >= 8) {
                packed.push_back(uint8_t(bits & 0xff));
                bits >>= 8;
                count -= 8;
            }
        };
        for (int i = 0; i < int(f.width) * f.height; ++i) {
            code(4);
            code(f.index);
        }
        code(5);
        if (count > 0) packed.push_back(uint8_t(bits & 0xff));
        g.push_back(2);
        for (size_t start = 0; start < packed.size(); start += 255) {
            const size_t n = std::min<size_t>(255, packed.size() - start);
            g.push_back(uint8_t(n));
            g.insert(g.end(), packed.begin() + long(start), packed.begin() + long(start + n));
        }
        g.push_back(0);
    }
    g.push_back(0x3b);
    return g;
}

}  // namespace morvane::test
