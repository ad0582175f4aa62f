#!/usr/bin/env python3
"""Writes the small picture fixtures of the media tests, byte by byte, so their
exact layout is known: a palettised PNG with a transparent entry, a 16-bit RGB
PNG and an animated GIF whose frames use offsets and every disposal method.
Run from this folder: python3 make_fixtures.py"""

import struct
import zlib


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, bit_depth, color_type, rows, extra_chunks=()):
    raw = b"".join(b"\x00" + row for row in rows)
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, 0)
    body = png_chunk(b"IHDR", ihdr)
    for kind, data in extra_chunks:
        body += png_chunk(kind, data)
    body += png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b"")
    return b"\x89PNG\r\n\x1a\n" + body


def palette_png():
    # 3 x 2, top row red green blue, bottom row transparent white black.
    palette = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 255, 255, 255, 0, 0, 0])
    trns = bytes([255, 255, 255, 0])
    rows = [bytes([0, 1, 2]), bytes([3, 4, 5])]
    return png(3, 2, 8, 3, rows, [(b"PLTE", palette), (b"tRNS", trns)])


def rgb16_png():
    # 2 x 2, top row red and mid green, bottom row blue and white, 16 bits a channel.
    def px(r, g, b):
        return struct.pack(">HHH", r, g, b)
    rows = [px(65535, 0, 0) + px(0, 32896, 0), px(0, 0, 65535) + px(65535, 65535, 65535)]
    return png(2, 2, 16, 2, rows)


def gif_image_data(indices):
    # Minimum code size 2: clear code 4, end code 5, 3-bit codes. A clear code
    # before every pixel keeps the code table from growing, which is valid LZW.
    codes = []
    for i in indices:
        codes += [4, i]
    codes.append(5)
    bits = 0
    nbits = 0
    out = bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += 3
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray([2])
    for start in range(0, len(out), 255):
        chunk = out[start:start + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\x00")


def animated_gif():
    # Canvas 4 x 4, palette red blue green white, no loop extension.
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", 4, 4, 0x91, 0, 0))
    out += bytes([255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255])
    frames = [
        # (left, top, width, height, disposal, delay in 1/100 s, pixels)
        (0, 0, 4, 4, 1, 10, [0] * 16),  # all red, kept
        (1, 1, 2, 2, 2, 20, [1] * 4),   # blue centre, then cleared to background
        (0, 0, 1, 1, 3, 30, [2]),       # green corner, then restored to before it
        (3, 3, 1, 1, 1, 40, [3]),       # white corner
    ]
    for left, top, w, h, disposal, delay, pixels in frames:
        out += bytes([0x21, 0xF9, 4, disposal << 2]) + struct.pack("<H", delay) + bytes([0, 0])
        out += bytes([0x2C]) + struct.pack("<HHHHB", left, top, w, h, 0)
        out += gif_image_data(pixels)
    out += b"\x3B"
    return bytes(out)


if __name__ == "__main__":
    for name, data in [("palette_trns.png", palette_png()), ("rgb16.png", rgb16_png()),
                       ("disposal.gif", animated_gif())]:
        with open(name, "wb") as f:
            f.write(data)
