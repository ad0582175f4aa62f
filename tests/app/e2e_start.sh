# Shared start of the end-to-end scripts: a copy of the executable beside a
# fixture data folder, started on the X display, its window found and focused,
# and the click and key helpers. Sourced with the script's own arguments set.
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
# A script that lets the program write shaders sets E2E_COPY_SHADERS=1 so that
# the repository's files are never touched.
for entry in font img shaders morvane.png preview2.png; do
  if [ "$entry" = shaders ] && [ "${E2E_COPY_SHADERS:-0}" = 1 ]; then
    cp -r "$repo_data/shaders" "$scratch/app/data/shaders"
  else
    ln -s "$repo_data/$entry" "$scratch/app/data/$entry"
  fi
done
data="$scratch/app/data"
# The program's OSC receiver takes a free port of its own (in osc_port), never
# the default one another program may hold.
source "$(dirname "${BASH_SOURCE[0]}")/../support/free_port.sh"
osc_port="$(free_udp_port)"
# A script may add settings of its own in E2E_SETTINGS.
cat > "$data/settings.xml" <<XML
<?xml version="1.0"?>
<settings><renderwidth>64</renderwidth><renderheight>48</renderheight><ndion>false</ndion><spouton>false</spouton><osc_port_in>$osc_port</osc_port_in>${E2E_SETTINGS:-}</settings>
XML
cat > "$data/savefiles/data.xml" <<'XML'
<?xml version="1.0"?>
<activerender>0</activerender>
<box><nombre>fill</nombre><x>300</x><y>300</y><directory>shaders/generative/solid_color.frag</directory><uid>b1_1</uid><onoff>1</onoff></box>
XML

# The system save dialog: a scripted program that answers with a fixed path.
# A script may prepare the data folder further in a function e2e_prepare.
if declare -F e2e_prepare > /dev/null; then e2e_prepare; fi

cat > "$scratch/bin/zenity" <<SH
#!/bin/sh
printf '%s\n' "\$@" > "$scratch/dialog-args"
echo "$scratch/chosen"
SH
chmod +x "$scratch/bin/zenity"

pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2> /dev/null; then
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

# Starts the program (console appended to console.log), finds its window and
# focuses it; sets pid, window, WIDTH and HEIGHT. Called again after a stop to
# restart it on the same data folder.
start_app() {
  PATH="$scratch/bin:$PATH" "$scratch/app/morvane" >> "$scratch/console.log" 2>&1 &
  pid=$!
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
}

# Ends the program without its exit path (nothing is saved at the end).
stop_app() {
  cleanup
  pid=""
}

start_app

settings="$data/settings.xml"
# Waits up to 10 s for settings.xml to hold a text.
wait_for_setting() {
  for _ in $(seq 100); do
    grep -q -- "$1" "$settings" 2> /dev/null && return 0
    kill -0 "$pid" 2> /dev/null || fail "the program ended early: $(tail -5 "$scratch/console.log")"
    sleep 0.1
  done
  fail "settings.xml never held $1: $(cat "$settings" 2> /dev/null)"
}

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
