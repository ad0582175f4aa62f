#!/usr/bin/env python3
"""Writes compositions whose paint box is heavy, to measure the real program on.

  paint_heavy_compositions.py stroke <file>   one soft brush stroke (size 1,
      hardness 0, alpha 0.5) through 2,000 random points on a 1920 x 1080
      canvas: about 31 KB, and far more drawing than one frame can carry.
  paint_heavy_compositions.py dots <file> [count]   `count` (1,000,000) one-point
      strokes in one cel, each written as nothing but its point run: about 42 MB,
      within the composition reader's file limit.
  paint_heavy_compositions.py drawing <file> [strokes] [points]   one paint box
      whose frame holds `strokes` (20,000) strokes of `points` (150) points:
      about 48 MB, a long hand-drawn animation's worth.
  paint_heavy_compositions.py show <file> [boxes]   `boxes` (4) paint boxes,
      each at a paint document's bounds (250,000 strokes and 4,000,000 points:
      100 frames of 2,500 soft strokes of 16 points), written as the program
      writes them (a tab per level, every element a soft brush stroke has,
      six-digit colours): the largest show the show's paint bound allows, at
      some 110 MB a box.
  paint_heavy_compositions.py clips <file> [boxes]   `boxes` (4) paint boxes at
      the point bound made of strokes of one point with 32 clips of three
      points, written tersely: the file within the reader's limits that makes
      the most in memory once read (a clip takes more than its points). The
      program itself writes such a show too large to read back, so it
      refuses to save it.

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


def drawing(rng, strokes, points):
    return "".join(
        "<stroke><color>0.2 0.6 0.9 1</color><size>0.004</size><pts>"
        + " ".join(point(rng) for _ in range(points))
        + "</pts></stroke>"
        for _ in range(strokes)
    )


def dots(rng, count):
    return "".join("<stroke><pts>" + point(rng) + "</pts></stroke>" for _ in range(count))


# A paint document at its bounds: frames x strokes x points.
SHOW_FRAMES = 100
SHOW_STROKES = 2500
SHOW_POINTS = 16


def show_stroke(rng, t):
    colour = " ".join("%.6g" % rng.uniform(0.1, 0.9) for _ in range(4))
    pts = " ".join(point(rng) for _ in range(SHOW_POINTS))
    return (
        t * 4 + "<stroke>\n"
        + t * 5 + "<color>" + colour + "</color>\n"
        + t * 5 + "<size>%.6g</size>\n" % rng.uniform(0.001, 0.004)
        + t * 5 + "<hardness>%.6g</hardness>\n" % rng.uniform(0.2, 0.8)
        + t * 5 + "<erase>0</erase>\n"
        + t * 5 + "<tool>0</tool>\n"
        + t * 5 + "<pts>" + pts + "</pts>\n"
        + t * 4 + "</stroke>\n"
    )


def write_show(out, rng, boxes):
    t = "\t"
    out.write('<?xml version="1.0"?>\n<activerender>0</activerender>\n')
    for b in range(boxes):
        out.write(
            "<box>\n"
            + t + "<nombre>paint%d</nombre>\n" % (b + 1)
            + t + "<x>%d</x>\n" % (200 + 250 * b)
            + t + "<y>300</y>\n"
            + t + "<directory>paint</directory>\n"
            + t + "<uid>b1_%d</uid>\n" % (b + 1)
            + t + "<tooutput>0</tooutput>\n" + t + "<onoff>1</onoff>\n" + t + "<bypass>0</bypass>\n"
            + t + "<paint>\n"
            + t * 2 + "<fps>12</fps>\n" + t * 2 + "<onionBefore>1</onionBefore>\n"
            + t * 2 + "<onionAfter>1</onionAfter>\n" + t * 2 + "<onionOpacity>0.35</onionOpacity>\n"
            + t * 2 + "<currentFrame>0</currentFrame>\n" + t * 2 + "<currentLayer>0</currentLayer>\n"
            + t * 2 + "<background>0 0 0 0</background>\n" + t * 2 + "<canvasSize>1920 1080</canvasSize>\n"
            + t * 2 + "<symmetry>0</symmetry>\n"
            + t * 2 + "<layers>\n" + t * 3 + "<layer>\n"
            + t * 4 + "<id>0</id>\n" + t * 4 + "<name>Layer 1</name>\n" + t * 4 + "<visible>1</visible>\n"
            + t * 4 + "<opacity>1</opacity>\n" + t * 4 + "<background>0</background>\n"
            + t * 3 + "</layer>\n" + t * 2 + "</layers>\n"
        )
        for f in range(SHOW_FRAMES):
            out.write(t * 2 + "<frame>\n" + t * 3 + "<hold>1</hold>\n" + t * 3 + "<id>%d</id>\n" % f + t * 3 + "<layer>\n")
            out.write("".join(show_stroke(rng, t) for _ in range(SHOW_STROKES)))
            out.write(t * 3 + "</layer>\n" + t * 2 + "</frame>\n")
        out.write(t + "</paint>\n" + t + "<media>\n" + t * 2 + "<loop>1</loop>\n" + t + "</media>\n</box>\n")


def write_clips(out, rng, boxes):
    # Near the point bound (97 points a stroke), and short enough of the
    # reader's parse limit that four boxes of it are read.
    strokes = 40000
    out.write('<?xml version="1.0"?>\n<activerender>0</activerender>\n')
    for b in range(boxes):
        out.write(
            "<box><nombre>clips%d</nombre><x>%d</x><y>300</y><directory>paint</directory>" % (b + 1, 200 + 250 * b)
            + "<paint><canvasSize>1920 1080</canvasSize><frame><layer>"
        )
        for _ in range(strokes):
            clip = "<clip><pts>" + " ".join(point(rng) for _ in range(3)) + "</pts></clip>"
            out.write("<stroke>" + clip * 32 + "<pts>" + point(rng) + "</pts></stroke>")
        out.write("</layer></frame></paint></box>\n")


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("stroke", "dots", "drawing", "show", "clips"):
        sys.exit(__doc__)
    rng = random.Random(50)
    if sys.argv[1] in ("show", "clips"):
        with open(sys.argv[2], "w") as out:
            write = write_show if sys.argv[1] == "show" else write_clips
            write(out, rng, int(sys.argv[3]) if len(sys.argv) > 3 else 4)
        return
    if sys.argv[1] == "stroke":
        text = box(heavy_stroke(rng))
    elif sys.argv[1] == "drawing":
        count = int(sys.argv[3]) if len(sys.argv) > 3 else 20000
        points = int(sys.argv[4]) if len(sys.argv) > 4 else 150
        text = box(drawing(rng, count, points))
    else:
        text = box(dots(rng, int(sys.argv[3]) if len(sys.argv) > 3 else 1000000))
    with open(sys.argv[2], "w") as out:
        out.write(text)


if __name__ == "__main__":
    main()
