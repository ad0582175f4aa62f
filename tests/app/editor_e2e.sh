#!/usr/bin/env bash
# End-to-end run of the code editor in the real program: a shader opened from
# the IMPORT screen's EDIT button, edited with real key presses (typing, a
# selection, the editor's own copy and paste), saved with Ctrl+S, and the box
# that uses the file reloaded.
#
#   editor_e2e.sh <morvane executable> <repository data folder> <scratch folder>
E2E_COPY_SHADERS=1
source "$(dirname "${BASH_SOURCE[0]}")/e2e_start.sh"

file="$data/shaders/generative/solid_color.frag"
before="$(cat "$file")"

key 4
key s o l i d
key Down
# The EDIT button, the third of the row under the IMPORT panel.
read -r edit_x edit_y < <(awk -v W="$WIDTH" -v H="$HEIGHT" 'BEGIN {
  P = W * 0.5 - 34; if (P < 300) P = 300
  Q = H - 74; if (Q < 420) Q = 420
  B = (P - 30 - 16) / 3
  printf "%d %d\n", 45 + 2 * (B + 8) + B / 2, Q + 4 + 15 }')
click "$edit_x" "$edit_y"

# Page Down puts the caret on the last line; a new line is typed after it.
key Page_Down End Return
key slash slash space e d i t e d
# Shift+Left six times selects "edited"; typing replaces it.
key shift+Left shift+Left shift+Left shift+Left shift+Left shift+Left
key s a v e d
# Ctrl+C without a selection copies the caret's line; Right drops the
# selection, and the line is pasted again on a new line.
key ctrl+c Right Return ctrl+v
key ctrl+s

expected="$before"$'\n// saved\n// saved'
for _ in $(seq 50); do
  [ "$(cat "$file")" = "$expected" ] && break
  sleep 0.1
done
[ "$(cat "$file")" = "$expected" ] || fail "the saved file ends with: $(tail -c 80 "$file" | od -c | tail -4)"
# Saved without a final line end.
[ "$(tail -c 1 "$file")" = "d" ] || fail "a line end was added after the last line"

# The composition's box uses the file: the canvas reloads it.
for _ in $(seq 50); do
  grep -q "RElOAD SHADER" "$scratch/console.log" && break
  sleep 0.1
done
grep -q "RElOAD SHADER" "$scratch/console.log" || fail "the box was not reloaded: $(tail -5 "$scratch/console.log")"
find "$data/shaders" -name '*.tmp*' | grep -q . && fail "a temporary file was left behind"

# Escape hides the editor; the key 1 then reaches the screens again.
key Escape
echo "PASS"
