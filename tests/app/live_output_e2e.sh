#!/usr/bin/env bash
# End-to-end run of a live output in the real program: an output enabled in
# settings.xml opens its own window titled "Morvane - Output 1" showing the
# active render; f in that window turns it fullscreen and back; on the
# SETTINGS screen the mouse adds and removes an output, and a width typed in
# the detail field resizes the window and is written to settings.xml.
#
#   live_output_e2e.sh <morvane executable> <repository data folder> <scratch folder> <live_outputs_probe>
eval "$(xdotool getdisplaygeometry --shell | sed 's/^/SCREEN_/')"
out_x=$(( SCREEN_WIDTH - 320 ))
out_y=700
E2E_SETTINGS="<live_outputs><output><id>output_1</id><enabled>true</enabled><width>320</width><height>180</height><x>$out_x</x><y>$out_y</y><has_position>true</has_position></output></live_outputs>"
probe="$4"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_start.sh"

# The output window of this process; waits up to 10 s for one of that size when given.
find_output() {  # [width height]
  for _ in $(seq 100); do
    output="$(xdotool search --all --pid "$pid" --name '^Morvane - Output 1$' 2> /dev/null | tail -1 || true)"
    if [ -n "$output" ]; then
      eval "$(xdotool getwindowgeometry --shell "$output" | sed 's/^/OUT_/')"
      if [ -z "${1:-}" ] || { [ "$OUT_WIDTH" = "$1" ] && [ "$OUT_HEIGHT" = "$2" ]; }; then return 0; fi
    fi
    sleep 0.1
  done
  fail "no output window ${1:+of $1 x $2} (last: ${OUT_WIDTH:-?} x ${OUT_HEIGHT:-?})"
}
# One screen pixel as "r g b".
pixel_at() {
  ffmpeg -loglevel error -f x11grab -draw_mouse 0 -video_size 1x1 -i "$DISPLAY+$1,$2" -frames:v 1 -f rawvideo -pix_fmt rgb24 - |
    od -An -tu1 | tr -s ' ' | sed 's/^ //'
}
# Waits up to 5 s for the pixel at x, y to show the expected colour.
expect_pixel() {  # x y "r g b" what
  for _ in $(seq 25); do
    colour="$(pixel_at "$1" "$2")"
    near "$colour" "$3" && return 0
    sleep 0.2
  done
  fail "$4 shows $colour, not $3"
}
near() {  # actual expected: each channel within 8
  read -r ar ag ab <<< "$1"
  read -r er eg eb <<< "$2"
  for pair in "$ar $er" "$ag $eg" "$ab $eb"; do
    set -- $pair
    [ $(( $1 > $2 ? $1 - $2 : $2 - $1 )) -le 8 ] || return 1
  done
}

# The main window at the top left, large enough for the whole LIVE OUTPUTS section.
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1500 1000
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"

# The output window with the active render (the fill box: 0.9, 0.3, 0.5) in its centre.
find_output 320 180
[ "$OUT_X" = "$out_x" ] && [ "$OUT_Y" = "$out_y" ] || fail "output window at $OUT_X,$OUT_Y"
expect_pixel $(( out_x + 160 )) $(( out_y + 90 )) "230 77 128" "the output window"

# f in the output window: fullscreen on its monitor, saved; f again: back in its place.
sleep 0.5
# A window that is still being mapped refuses the focus; the key goes to it all the same.
xdotool windowfocus --sync "$output" 2> /dev/null || true
xdotool key --window "$output" f
find_output "$SCREEN_WIDTH" "$SCREEN_HEIGHT"
wait_for_setting "<fullscreen>true</fullscreen>"
expect_pixel $(( SCREEN_WIDTH / 2 )) $(( SCREEN_HEIGHT / 2 )) "230 77 128" "the fullscreen output"
sleep 0.5
# A window that is still being mapped refuses the focus; the key goes to it all the same.
xdotool windowfocus --sync "$output" 2> /dev/null || true
xdotool key --window "$output" f
find_output 320 180
wait_for_setting "<fullscreen>false</fullscreen>"

# The SETTINGS screen. Where its controls lie comes from the program's own
# layout for this window width and number of outputs; the main window is
# raised first, so that no other window on the display takes the click.
section() {  # outputs
  eval "$("$probe" "$repo_data" "$WIDTH" "$1" 0)"
}
click_main() {  # x y
  xdotool windowraise "$window"
  click "$1" "$2"
}
# The SETTINGS tab is clicked rather than typed: a window that has just been
# made again may take the keyboard focus for a moment. Its tab turns green
# (46, 190, 120 at alpha 235 over the fill colour).
sleep 1
click_main 145 22
expect_pixel 114 26 "60 181 121" "the SETTINGS tab (its green over the fill colour)"
section 1
click_main "$ADD_X" "$ADD_Y"
wait_for_setting "<id>output_2</id>"
section 2
click_main "$REMOVE_X" "$REMOVE_Y"
for _ in $(seq 50); do grep -q "<id>output_2</id>" "$settings" || break; sleep 0.1; done
grep -q "<id>output_2</id>" "$settings" && fail "REMOVE left output_2 in settings.xml"
grep -q "<id>output_1</id>" "$settings" || fail "REMOVE took the wrong output"

# A typed width: the field selected by a double click, 400 and Enter.
section 1
click_main "$ROW0_X" "$ROW0_Y"
xdotool windowraise "$window"
xdotool mousemove --window "$window" "$WIDTH_X" "$WIDTH_Y" click --repeat 2 --delay 100 1
sleep 0.2
key 4 0 0 Return
wait_for_setting "<width>400</width>"
find_output 400 180

# An output window that opens leaves the keyboard with the main window. With
# no window manager on the display the X input focus is exactly what the
# program set: the main window has it from key, then ENABLE closes and opens
# the output; keys typed next, without focusing anything, still reach the
# main window's width field.
xdotool windowfocus --sync "$window"
click_main "$ENABLED_X" "$ENABLED_Y"
wait_for_setting "<enabled>false</enabled>"
click_main "$ENABLED_X" "$ENABLED_Y"
wait_for_setting "<enabled>true</enabled>"
find_output 400 180
sleep 0.5
[ "$(xdotool getwindowfocus)" = "$window" ] || fail "the output window took the keyboard focus"
xdotool mousemove --window "$window" "$WIDTH_X" "$WIDTH_Y" click --repeat 2 --delay 100 1
sleep 0.2
xdotool key --delay 80 3 2 0 Return
wait_for_setting "<width>320</width>"
echo "PASS"
