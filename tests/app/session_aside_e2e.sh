#!/usr/bin/env bash
# End-to-end run of the real program on what a user makes and loses: a
# start-up composition cut short is kept aside before the key s can write over
# it, and the red notice at the bottom of the window says so for as long as it
# takes to read; a paint box copied and pasted twice is saved, opened again
# after a restart and saved to the same bytes.
#
#   session_aside_e2e.sh <morvane executable> <repository data folder> <scratch folder>
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
strokes=20000
# The start-up composition: a paint show of $strokes strokes, its second half cut off.
e2e_prepare() {
  python3 "$here/../../bench/paint_heavy_compositions.py" dots "$scratch/show.xml" "$strokes"
  head -c $(( $(stat -c %s "$scratch/show.xml") / 2 )) "$scratch/show.xml" > "$data/savefiles/data.xml"
  cp "$data/savefiles/data.xml" "$scratch/cut.xml"
}
source "$here/e2e_start.sh"
source "$here/notice_probe.sh"

session="$data/savefiles/data.xml"
aside="$data/savefiles/data.xml.unreadable"

# ---- A session cut short ----
[ -e "$session" ] && fail "the cut-short session is still where the next save goes"
cmp -s "$scratch/cut.xml" "$aside" || fail "the kept file does not hold the bytes of the session"
grep -q "could not be read; it is kept as 'savefiles/data.xml.unreadable'" "$scratch/console.log" ||
  fail "the log does not say where the session went"
xdotool mousemove --window "$window" $(( WIDTH / 2 )) $(( HEIGHT / 3 ))
expect_notice failed "a start-up on a session cut short"
# Still there some seconds on: it is counted from the first frame drawn.
sleep 4
[ "$(notice_on_screen)" = failed ] || fail "the notice of the kept session went away too soon"

key s
wait_for_file "$session"
cmp -s "$scratch/cut.xml" "$aside" || fail "the quick save touched the kept file"
expect_notice saved "the quick save after the kept session"

# ---- A paint box pasted twice, saved, opened again and saved again ----
stop_app
cp "$scratch/show.xml" "$session"
start_app
# The box stands at (300, 300) of the graph, which the view shows at the same place.
click 300 300
key ctrl+c
xdotool mousemove --window "$window" 650 300
key ctrl+v
xdotool mousemove --window "$window" 900 300
key ctrl+v
before=$(stat -c %y "$session")
key s
for _ in $(seq 200); do
  [ "$(stat -c %y "$session")" != "$before" ] && break
  sleep 0.1
done
[ "$(grep -c "<directory>paint</directory>" "$session")" = 3 ] || fail "the saved show does not hold three paint boxes"
[ "$(grep -c "<stroke>" "$session")" = $(( 3 * strokes )) ] || fail "the saved show does not hold every stroke"
cp "$session" "$scratch/first-save.xml"

stop_app
start_app
grep -q "Left out" "$scratch/console.log" && fail "the show lost something on opening"
before=$(stat -c %y "$session")
key s
for _ in $(seq 200); do
  [ "$(stat -c %y "$session")" != "$before" ] && break
  sleep 0.1
done
sleep 1
cmp -s "$scratch/first-save.xml" "$session" || fail "the show saved again after a restart differs from the one saved"
echo "PASS"
