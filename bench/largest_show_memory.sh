#!/usr/bin/env bash
# The peak memory of the real program on the largest show the bounds allow: a
# timed run, not a test. The show (paint_heavy_compositions.py show: four paint
# boxes, each at a paint document's bounds) is the start-up composition of a
# fresh data folder at a 1920 x 1080 render size; the program starts on it,
# draws for a while, saves it with the key s, and the peak resident memory
# (VmHWM) is printed after the load and after the save, with the seconds each
# took. The program then starts again on the file it saved and saves it once
# more, which must give the same bytes.
#
#   largest_show_memory.sh <morvane executable> <repository data folder> <scratch folder> [boxes]
#
# Run it with a display (xvfb-run -a -s "-screen 0 1920x1080x24" ...); it needs
# xdotool and some 3 GB of free memory.
set -euo pipefail

exe="$1"
repo_data="$2"
scratch="$3"
boxes="${4:-4}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

rm -rf "$scratch"
mkdir -p "$scratch/app/data/savefiles"
cp "$exe" "$scratch/app/morvane"
for entry in font img shaders morvane.png preview2.png; do ln -s "$repo_data/$entry" "$scratch/app/data/$entry"; done
data="$scratch/app/data"
cat > "$data/settings.xml" <<XML
<?xml version="1.0"?>
<settings><renderwidth>1920</renderwidth><renderheight>1080</renderheight><ndion>false</ndion><spouton>false</spouton><live_outputs/></settings>
XML
python3 "$here/paint_heavy_compositions.py" show "$data/savefiles/data.xml" "$boxes"
echo "show: $boxes paint boxes, $(stat -c %s "$data/savefiles/data.xml") bytes"

pid=""
trap '[ -z "$pid" ] || kill "$pid" 2> /dev/null || true' EXIT
peak() { awk '/VmHWM/ { printf "%.0f MB", $2 / 1024 }' "/proc/$pid/status"; }
seconds_since() { echo "$(date +%s.%N) - $1" | bc; }

# Starts the program on the data folder, waits for the load and ten seconds
# of frames, saves with s and ends the program; prints what it measured.
run_once() {
  : > "$scratch/console.log"
  "$scratch/app/morvane" >> "$scratch/console.log" 2>&1 &
  pid=$!
  local start
  start=$(date +%s.%N)
  until grep -q "TERMINA LINKS DE LOS FBO" "$scratch/console.log"; do
    kill -0 "$pid" 2> /dev/null || { tail -5 "$scratch/console.log"; exit 1; }
    sleep 0.2
  done
  echo "  loaded in $(seconds_since "$start") s"
  local window=""
  until [ -n "$window" ]; do
    window="$(xdotool search --all --pid "$pid" --name '^Morvane$' 2> /dev/null | head -1 || true)"
    sleep 0.2
  done
  sleep 10
  echo "  peak after the load and 10 s of frames: $(peak)"
  rm -f "$data/savefiles/data.xml"
  xdotool windowfocus --sync "$window"
  start=$(date +%s.%N)
  xdotool key s
  # The file appears, whole, when its temporary is renamed over the target.
  until [ -e "$data/savefiles/data.xml" ]; do
    kill -0 "$pid" 2> /dev/null || { tail -5 "$scratch/console.log"; exit 1; }
    sleep 0.1
  done
  echo "  saved in $(seconds_since "$start") s; peak after the save: $(peak)"
  kill "$pid"
  wait "$pid" 2> /dev/null || true
  pid=""
}

echo "the generated show:"
run_once
cp "$data/savefiles/data.xml" "$scratch/first-save.xml"
echo "the show the program saved, after a restart:"
run_once
if cmp -s "$scratch/first-save.xml" "$data/savefiles/data.xml"; then
  echo "saved again after the restart: the same $(stat -c %s "$scratch/first-save.xml") bytes"
else
  echo "saved again after the restart: the bytes differ"
  exit 1
fi
