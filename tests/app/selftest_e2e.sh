#!/usr/bin/env bash
# The persistence self-test run as a user would start it, on a copy of the data
# folder: it must leave the user's settings, keymap and save folder as they
# were, get through a symlink loop in the shader
# library, and judge MORVANE_MEDIA_SMOKE without ever blocking on what it names.
#
#   selftest_e2e.sh <morvane executable> <repository data folder> <scratch folder>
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
mkdir -p "$scratch/app/data/savefiles" "$scratch/app/data/data"
cp "$exe" "$scratch/app/morvane"
data="$scratch/app/data"
for entry in font img morvane.png preview2.png vid; do
  ln -s "$repo_data/$entry" "$data/$entry"
done
ln -s "$repo_data/data/groups" "$data/data/groups"
cp "$repo_data/savefiles/cameffect2.xml" "$data/savefiles/"
cp -r "$repo_data/shaders" "$data/shaders"
# A folder that contains itself: the library sweep must visit it once.
ln -s .. "$data/shaders/imageprocessing/loop"

# A free OSC port of its own, never the default one another program may hold.
source "$(dirname "${BASH_SOURCE[0]}")/../support/free_port.sh"
cat > "$data/settings.xml" <<XML
<?xml version="1.0"?>
<settings><renderwidth>64</renderwidth><renderheight>48</renderheight><ndion>false</ndion><spouton>false</spouton><osc_port_in>$(free_udp_port)</osc_port_in></settings>
XML
printf '<?xml version="1.0"?>\n<keymap/>\n' > "$data/midi_keymap.xml"
before="$(cd "$data" && sha256sum settings.xml midi_keymap.xml)"

# Temporary files of saves killed mid-write: a dead writer's is removed at
# start, a running one's is kept.
sleep 0 &
dead_pid=$!
wait "$dead_pid"
printf 'partial' > "$data/savefiles/.data.xml.tmp-$dead_pid-0"
printf 'partial' > "$data/.settings.xml.tmp-$dead_pid-3"
printf 'in use' > "$data/savefiles/.data.xml.tmp-$$-0"

# Runs the self-test with MORVANE_MEDIA_SMOKE set to $1; prints the summary.
run_selftest() {
  local log="$scratch/run.log"
  MORVANE_PERSISTENCE_TEST=1 MORVANE_MEDIA_SMOKE="$1" timeout 240 "$scratch/app/morvane" > "$log" 2>&1 || true
  grep -o 'current=[01].*' "$log" | tail -n 1 || true
}

field() {
  echo "$1" | tr ' ' '\n' | grep "^$2=" | cut -d= -f2
}

mkfifo "$scratch/pipe.mov"
mkdir "$scratch/folder.png"
head -c 4000 "$repo_data/vid/kinect.mov" > "$scratch/truncated.mov"

summary="$(run_selftest "$scratch/pipe.mov")"
[ -n "$summary" ] || fail "no summary line with a FIFO named: $(tail -5 "$scratch/run.log")"
[ "$(field "$summary" mediaSmoke)" = 0 ] || fail "a FIFO passed the media smoke case"
[ "$(field "$summary" colorSwatch)" = 1 ] || fail "the shader sweep failed on a symlink loop: $(grep colorswatch "$scratch/run.log" | tail -3)"
[ "$(echo "$summary" | tr ' ' '\n' | wc -l)" = 53 ] || fail "the summary does not hold 53 fields: $summary"

for bad in "$scratch/folder.png" "$scratch/truncated.mov"; do
  summary="$(run_selftest "$bad")"
  [ -n "$summary" ] || fail "no summary line with $bad named"
  [ "$(field "$summary" mediaSmoke)" = 0 ] || fail "$bad passed the media smoke case"
done

summary="$(run_selftest "$repo_data/morvane.png")"
[ "$(field "$summary" mediaSmoke)" = 1 ] || fail "a picture failed the media smoke case"

[ "$(cd "$data" && sha256sum settings.xml midi_keymap.xml)" = "$before" ] || fail "the run changed the user's settings or keymap"
[ ! -e "$data/savefiles/__savetest.xml" ] || fail "savefiles/__savetest.xml was left behind"
[ -f "$data/uishots/persistence/current.xml" ] || fail "no fixture files in uishots/persistence/"
[ ! -e "$data/savefiles/.data.xml.tmp-$dead_pid-0" ] || fail "a dead save's temporary file was left in savefiles/"
[ ! -e "$data/.settings.xml.tmp-$dead_pid-3" ] || fail "a dead save's temporary file was left in the data folder"
[ -e "$data/savefiles/.data.xml.tmp-$$-0" ] || fail "a running process's temporary file was removed"

# A fixture folder that is a link out of uishots/ is refused before anything
# is written: the user's paint.xml stays and no fixture lands in savefiles/.
mv "$data/uishots/persistence" "$scratch/persistence.kept"
printf '<keep/>' > "$data/savefiles/paint.xml"
ln -s ../savefiles "$data/uishots/persistence"
status=0
MORVANE_PERSISTENCE_TEST=1 timeout 240 "$scratch/app/morvane" > "$scratch/link.log" 2>&1 || status=$?
[ "$status" = 1 ] || fail "a linked fixture folder ended with status $status: $(tail -3 "$scratch/link.log")"
grep -q "refusing to run" "$scratch/link.log" || fail "no line said why: $(tail -3 "$scratch/link.log")"
[ "$(cat "$data/savefiles/paint.xml")" = "<keep/>" ] || fail "the user's savefiles/paint.xml was overwritten"
[ ! -e "$data/savefiles/current.xml" ] || fail "fixture files were written through the link"

# The same for the capture folder.
mkdir "$scratch/outside"
ln -s "$scratch/outside" "$data/uishots/shots"
status=0
MORVANE_UISHOT=shots timeout 240 "$scratch/app/morvane" > "$scratch/uishot.log" 2>&1 || status=$?
[ "$status" = 1 ] || fail "a linked capture folder ended with status $status: $(tail -3 "$scratch/uishot.log")"
[ -z "$(ls -A "$scratch/outside")" ] || fail "the capture wrote outside the data folder: $(ls "$scratch/outside")"
echo "PASS"
