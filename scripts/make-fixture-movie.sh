#!/usr/bin/env bash
# Rebuilds the short movie the self-test's video cases play: three seconds of
# ffmpeg's test pattern, 160 x 120 at 15 frames per second, no sound.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mkdir -p "$root/data/vid"
ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=160x120:rate=15:duration=3" -c:v mpeg4 -q:v 8 -pix_fmt yuv420p \
  "$root/data/vid/kinect.mov"
