#!/usr/bin/env bash
# End-to-end run of the IMPORT screen in the real program: a search typed on
# the screen, the one match added as a box with Enter, and the box found in the
# composition the program saves.
#
#   import_e2e.sh <morvane executable> <repository data folder> <scratch folder>
set -euo pipefail

exe="$1"
repo_data="$2"
scratch="$3"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ -n "${DISPLAY:-}" ] || fail "no display: run the tests under xvfb-run"

rm -rf "$scratch"
mkdir -p "$scratch/app/data/savefiles" "$scratch/bin"
cp "$exe" "$scratch/app/morvane"
for entry in font img shaders morvane.png preview2.png; do
  ln -s "$repo_data/$entry" "$scratch/app/data/$entry"
done
data="$scratch/app/data"
cat > "$data/settings.xml" <<'XML'
<?xml version="1.0"?>
<settings><renderwidth>64</renderwidth><renderheight>48</renderheight><ndion>false</ndion><spouton>false</spouton></settings>
XML
cat > "$data/savefiles/data.xml" <<'XML'
<?xml version="1.0"?>
<activerender>0</activerender>
<box><nombre>fill</nombre><x>300</x><y>300</y><directory>shaders/generative/solid_color.frag</directory><uid>b1_1</uid><onoff>1</onoff></box>
XML

# The system save dialog: a scripted program that answers with a fixed path.
cat > "$scratch/bin/zenity" <<SH
#!/bin/sh
printf '%s\n' "\$@" > "$scratch/dialog-args"
echo "$scratch/chosen"
SH
chmod +x "$scratch/bin/zenity"

PATH="$scratch/bin:$PATH" "$scratch/app/morvane" > "$scratch/console.log" 2>&1 &
pid=$!
cleanup() {
  if kill -0 "$pid" 2> /dev/null; then
    kill "$pid"
    wait "$pid" 2> /dev/null || true
  fi
}
trap cleanup EXIT

# Waits up to 20 s for a file to exist.
wait_for_file() {
  for _ in $(seq 200); do
    [ -s "$1" ] && return 0
    kill -0 "$pid" 2> /dev/null || fail "the program ended early: $(tail -5 "$scratch/console.log")"
    sleep 0.1
  done
  fail "$1 did not appear"
}

# Other tests on the same display open windows with the same title: only this process's counts.
window=""
for _ in $(seq 200); do
  window="$(xdotool search --all --pid "$pid" --name '^Morvane$' 2> /dev/null | head -1 || true)"
  [ -n "$window" ] && break
  kill -0 "$pid" 2> /dev/null || fail "the program ended early: $(tail -5 "$scratch/console.log")"
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled Morvane"
# The title is set near the end of start-up; give the first frames time to run.
sleep 1
xdotool windowfocus --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"

click() {  # window-relative x, y
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.2
}
key() {
  # Other tests may open windows on the same display: take the focus back first.
  xdotool windowfocus --sync "$window"
  xdotool key --delay 80 "$@"
  sleep 0.2
}

# Key 4 shows IMPORT with the search field taking keys; the search leaves one
# shader, Down selects it and Enter adds it as a box.
key 4
key s o l i d
key Down
key Return
grep -q "SHADER INDEX: Loading shaders/generative/solid_color.frag" "$scratch/console.log" ||
  fail "the shader was not added: $(tail -5 "$scratch/console.log")"

key ctrl+shift+s
key BackSpace BackSpace BackSpace BackSpace
key i m p
left=$(( (WIDTH - 420) / 2 ))
top=$(( (HEIGHT - 240) / 2 ))
click $(( left + 20 + 59 )) $(( top + 212 ))
wait_for_file "$data/savefiles/imp.xml"

saved="$data/savefiles/imp.xml"
n=$(grep -c "<directory>shaders/generative/solid_color.frag</directory>" "$saved" || true)
[ "$n" = "2" ] || fail "expected the loaded box and the added one in $saved, found $n"
grep -q "<nombre>solid_color</nombre>" "$saved" || fail "the added box's name in $saved"
grep -q "Shader index: found" "$scratch/console.log" || fail "no index lines"
echo "PASS"
