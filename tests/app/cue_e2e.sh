#!/usr/bin/env bash
# End-to-end run of a cue in the real program: the key z opens a cue on the
# active box, an OSC parameter change lands on its draft while the live box
# keeps its value, and the apply button of the cue panel makes the change
# live; a box added in the cue is taken back with the right button. Judged by
# the compositions saved along the way.
#
#   cue_e2e.sh <morvane executable> <repository data folder> <scratch folder>
# The program listens for OSC on the free port e2e_start.sh chose (osc_port).
source "$(dirname "${BASH_SOURCE[0]}")/e2e_start.sh"

wait_for_line() {  # fixed text expected in the console
  for _ in $(seq 100); do
    grep -qF -- "$1" "$scratch/console.log" && return 0
    sleep 0.1
  done
  fail "no console line '$1': $(tail -5 "$scratch/console.log")"
}
# The value of the fill box's parameter "red" in a saved composition.
red_in() {
  python3 - "$1" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
match = re.search(r"<name>red</name>.*?<value>([^<]*)</value>", text, re.S)
print(match.group(1) if match else "missing")
PY
}
# Saves the session under a name through the SAVE COMPOSITION modal.
save_as() {
  key ctrl+shift+s
  key BackSpace BackSpace BackSpace BackSpace
  key "$@"
  local left=$(( (WIDTH - 420) / 2 )) top=$(( (HEIGHT - 240) / 2 ))
  click $(( left + 20 + 59 )) $(( top + 212 ))
}
near() {  # value, expected: within 0.001
  python3 -c "import sys; sys.exit(0 if abs(float('$1') - $2) < 0.001 else 1)" 2> /dev/null
}

key z
wait_for_line "toggleCueBoxByIndex(0) called"
wait_for_line "  -> calling setCueByIndex"

oscsend 127.0.0.1 "$osc_port" /fill/red f 0.1
sleep 0.5
save_as p r e v
wait_for_file "$data/savefiles/prev.xml"
red=$(red_in "$data/savefiles/prev.xml")
near "$red" 0.9 || fail "the live box changed before the apply: red = $red"

# The apply button, 108 px left of the cue panel's right edge; the panel
# starts at the lower left corner, 40 % of the window wide, its preview 16:9.
read -r apply_x apply_y < <(awk -v W="$WIDTH" -v H="$HEIGHT" 'BEGIN {
  w = W * 0.4; if (w < 260) w = 260
  h = (w - 24) * 9 / 16 + 30
  x = 24; y = H - h - 24
  printf "%d %d\n", x + w - 108 + 9, y + 6 + 9 }')
click "$apply_x" "$apply_y"
sleep 0.5
save_as p o s t
wait_for_file "$data/savefiles/post.xml"
red=$(red_in "$data/savefiles/post.xml")
near "$red" 0.1 || fail "the apply did not make the change live: red = $red"

# A box added while the cue is open is new in it: the key i adds a
# frame-difference box at the pointer, and the right button on it takes it
# back out of the live graph while the cue stays open.
xdotool mousemove --window "$window" 500 200
key i
save_as a d d
wait_for_file "$data/savefiles/add.xml"
grep -q "<nombre>frameDif</nombre>" "$data/savefiles/add.xml" || fail "the box was not added in the cue"
xdotool mousemove --window "$window" 500 200 click 3
sleep 0.3
save_as g o n e
wait_for_file "$data/savefiles/gone.xml"
! grep -q "<nombre>frameDif</nombre>" "$data/savefiles/gone.xml" || fail "the right button did not take the new box back"
grep -q "<nombre>fill</nombre>" "$data/savefiles/gone.xml" || fail "the loaded box went too"

# The cue is still open on the same box: z closes it.
key z
wait_for_line "  -> same index, clearing"
echo "PASS"
