#!/usr/bin/env bash
# End-to-end run of the real program: a copy of the executable beside a
# fixture data folder, driven on the X display with real key presses and mouse
# clicks (xdotool), and judged by the compositions it saves.
#
#   input_e2e.sh <morvane executable> <repository data folder> <scratch folder>
source "$(dirname "${BASH_SOURCE[0]}")/e2e_start.sh"

# The SETTINGS tab (8 + 90 + 2 px from the left, 8 px down, 28 high): the key
# i adds no box there; back on NODES through its tab, i adds a frame-difference
# box at the mouse pointer.
click 145 22
xdotool mousemove --window "$window" 500 400
key i
click 53 22
xdotool mousemove --window "$window" 500 400
key i

# Control+Shift+S opens the SAVE COMPOSITION modal with the session's name;
# the name is replaced by typing, a slash cannot be typed, and the SAVE button
# is clicked.
key ctrl+shift+s
key BackSpace BackSpace BackSpace BackSpace
key e 2 slash e
left=$(( (WIDTH - 420) / 2 ))
top=$(( (HEIGHT - 240) / 2 ))
click $(( left + 20 + 59 )) $(( top + 212 ))
wait_for_file "$data/savefiles/e2e.xml"

# Control+S runs the system dialog on its worker; the chosen name gets ".xml".
key ctrl+s
wait_for_file "$scratch/chosen.xml"

check() {  # file, description, expected count of matches, pattern
  local n
  n=$(grep -c -- "$4" "$1" || true)
  [ "$n" = "$3" ] || fail "$2: expected $3 matches of '$4' in $1, found $n"
}
for saved in "$data/savefiles/e2e.xml" "$scratch/chosen.xml"; do
  check "$saved" "two boxes" 2 "<nombre>"
  check "$saved" "the loaded box" 1 "<nombre>fill</nombre>"
  check "$saved" "one frame-difference box" 1 "<nombre>frameDif</nombre>"
  check "$saved" "placed at the mouse" 1 "<x>500</x>"
  check "$saved" "placed at the mouse" 1 "<y>400</y>"
done
grep -q -- "--filename=.*/savefiles/e2e.xml" "$scratch/dialog-args" || fail "the dialog was not offered the session's name in savefiles/"
grep -q -- "--title=Save composition" "$scratch/dialog-args" || fail "the dialog title"
grep -q "Save modal confirmed: savefiles/e2e.xml" "$scratch/console.log" || fail "no confirmation line"
echo "PASS"
