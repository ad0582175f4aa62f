#!/usr/bin/env bash
# End-to-end run of the IMPORT screen in the real program: a search typed on
# the screen, the one match added as a box with Enter, and the box found in the
# composition the program saves.
#
#   import_e2e.sh <morvane executable> <repository data folder> <scratch folder>
source "$(dirname "${BASH_SOURCE[0]}")/e2e_start.sh"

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
