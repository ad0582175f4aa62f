#!/usr/bin/env python3
"""Writes compositions whose paint box is heavy, to measure the real program on.

  paint_heavy_compositions.py stroke <file>   one soft brush stroke (size 1,
      hardness 0, alpha 0.5) through 2,000 random points on a 1920 x 1080
      canvas: about 31 KB, and far more drawing than one frame can carry.
  paint_heavy_compositions.py dots <file> [count]   `count` (1,000,000) one-point
      strokes in one cel, each written as nothing but its point run: about 42 MB,
      within the composition reader's file limit.

Put the file at data/savefiles/data.xml of a data folder (with settings.xml
giving renderwidth 1920 and renderheight 1080) and start the program on it.
The points come from a fixed seed, so every run measures the same drawing.
"""

import random
import sys


def box(paint):
    return (
        '<?xml version="1.0"?>\n<activerender>0</activerender>\n<box>\n'
        "\t<nombre>PAINT</nombre>\n\t<x>300</x>\n\t<y>300</y>\n\t<directory>paint</directory>\n"
        "\t<uid>b1_1</uid>\n\t<onoff>1</onoff>\n"
        "\t<paint><fps>12</fps><canvasSize>1920 1080</canvasSize>"
        "<layers><layer><id>0</id><name>Layer 1</name></layer></layers>"
        "<frame><hold>1</hold><id>0</id><layer>" + paint + "</layer></frame></paint>\n"
        "</box>\n"
    )


def point(rng):
    # Canvas 0..1 in the stored form: (x + 0.5) * 0.5 * 65535.
    return "%d,%d,128" % (round((rng.random() + 0.5) * 0.5 * 65535), round((rng.random() + 0.5) * 0.5 * 65535))


def heavy_stroke(rng):
    pts = " ".join(point(rng) for _ in range(2000))
    return (
        "<stroke><color>1 0.5 0.2 0.5</color><size>1</size><hardness>0</hardness>"
        "<erase>0</erase><tool>0</tool><pts>" + pts + "</pts></stroke>"
    )


def dots(rng, count):
    return "".join("<stroke><pts>" + point(rng) + "</pts></stroke>" for _ in range(count))


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("stroke", "dots"):
        sys.exit(__doc__)
    rng = random.Random(50)
    if sys.argv[1] == "stroke":
        text = box(heavy_stroke(rng))
    else:
        text = box(dots(rng, int(sys.argv[3]) if len(sys.argv) > 3 else 1000000))
    with open(sys.argv[2], "w") as out:
        out.write(text)


if __name__ == "__main__":
    main()
