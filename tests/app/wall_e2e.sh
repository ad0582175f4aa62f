#!/usr/bin/env bash
# End-to-end run of a video wall in the real program: two enabled outputs
# show a horizontal gradient; on the WALL tab of the SETTINGS screen SPLIT
# (2 x 1) tiles them, so the left window shows the darker half and the right
# window the brighter one; a tile dragged with the real pointer moves, and
# dragged back to within a few pixels of the canvas edge snaps onto it; the
# crops are written to settings.xml.
#
#   wall_e2e.sh <morvane executable> <repository data folder> <scratch folder> <live_outputs_probe>
eval "$(xdotool getdisplaygeometry --shell | sed 's/^/SCREEN_/')"
out_x=$(( SCREEN_WIDTH - 340 ))
output() {  # id y
  echo "<output><id>output_$1</id><enabled>true</enabled><width>320</width><height>180</height><x>$out_x</x><y>$2</y><has_position>true</has_position></output>"
}
E2E_SETTINGS="<live_outputs>$(output 1 100)$(output 2 400)</live_outputs>"
E2E_COPY_SHADERS=1
# Before the start: a 640 x 360 render of a gradient from black at the left to white at the right.
e2e_prepare() {
  sed -i 's|<renderwidth>64</renderwidth><renderheight>48</renderheight>|<renderwidth>640</renderwidth><renderheight>360</renderheight>|' "$data/settings.xml"
  cat > "$data/shaders/generative/left_to_right.frag" <<'GLSL'
#version 150
in vec2 texCoordVarying;
out vec4 outputColor;
void main() { outputColor = vec4(vec3(texCoordVarying.x), 1.0); }
GLSL
  cat > "$data/savefiles/data.xml" <<'XML'
<?xml version="1.0"?>
<activerender>0</activerender>
<box><nombre>ramp</nombre><x>300</x><y>300</y><directory>shaders/generative/left_to_right.frag</directory><uid>b1_1</uid><onoff>1</onoff></box>
XML
}
probe="$4"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_start.sh"

# One screen pixel's red channel.
red_at() {
  ffmpeg -loglevel error -f x11grab -draw_mouse 0 -video_size 1x1 -i "$DISPLAY+$1,$2" -frames:v 1 -f rawvideo -pix_fmt rgb24 - |
    od -An -tu1 | awk '{print $1}'
}
# Waits up to 5 s for the red channel at x, y to lie within lo..hi.
expect_red() {  # x y lo hi what
  for _ in $(seq 25); do
    red="$(red_at "$1" "$2")"
    [ -n "$red" ] && [ "$red" -ge "$3" ] && [ "$red" -le "$4" ] && return 0
    sleep 0.2
  done
  fail "$5 shows red ${red:-?}, not $3..$4"
}
# The crop of output N as read from settings.xml: "x w".
crop_of() {
  awk -v id="<id>output_$1</id>" '
    index($0, id) { inside = 1 }
    inside && /<crop_x>/ { gsub(/.*<crop_x>|<\/crop_x>.*/, ""); x = $0 }
    inside && /<crop_w>/ { gsub(/.*<crop_w>|<\/crop_w>.*/, ""); print x, $0; exit }' "$settings"
}
click_main() {  # x y
  xdotool windowraise "$window"
  click "$1" "$2"
}
# A left-button drag in window pixels, in small steps.
drag() {  # x0 y0 x1 y1
  xdotool windowraise "$window"
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1
  sleep 0.2
  for step in 1 2 3 4 5; do
    xdotool mousemove --window "$window" $(( $1 + ($3 - $1) * step / 5 )) $(( $2 + ($4 - $2) * step / 5 ))
    sleep 0.1
  done
  xdotool mouseup 1
  sleep 0.3
}

xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1500 1000
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"

# Both windows show the whole gradient: mid grey at their centres.
expect_red $(( out_x + 160 )) 190 100 155 "output 1 before SPLIT"
expect_red $(( out_x + 160 )) 490 100 155 "output 2 before SPLIT"

# The WALL tab; SPLIT with its default 2 columns and 1 row.
key 2
eval "$("$probe" "$repo_data" "$WIDTH" 2 1 640 360)"
click_main "$TAB_WALL_X" "$TAB_WALL_Y"
click_main "$FIELD9_X" "$FIELD9_Y"
wait_for_setting "<crop_enabled>true</crop_enabled>"
for _ in $(seq 50); do [ "$(crop_of 2)" = "0.500000000 0.500000000" ] && break; sleep 0.1; done
[ "$(crop_of 1)" = "0.000000000 0.500000000" ] || fail "output 1's crop after SPLIT: $(crop_of 1)"
[ "$(crop_of 2)" = "0.500000000 0.500000000" ] || fail "output 2's crop after SPLIT: $(crop_of 2)"
# The left window shows the darker half, the right window the brighter one.
expect_red $(( out_x + 160 )) 190 40 90 "output 1 (left half)"
expect_red $(( out_x + 160 )) 490 165 215 "output 2 (right half)"

# The first tile dragged 40 px to the right moves; dragged back to 3 px from
# the canvas edge it snaps onto it.
tile_x=$(( CANVAS_L + CANVAS_W / 4 ))
tile_y=$(( CANVAS_T + CANVAS_H / 2 ))
drag "$tile_x" "$tile_y" $(( tile_x + 40 )) "$tile_y"
for _ in $(seq 50); do [ "$(crop_of 1)" != "0.000000000 0.500000000" ] && break; sleep 0.1; done
read -r moved_x moved_w <<< "$(crop_of 1)"
[ "$moved_w" = "0.500000000" ] || fail "a move changed the tile's width: $moved_w"
awk -v x="$moved_x" 'BEGIN { exit !(x > 0.03 && x < 0.1) }' || fail "the dragged tile is at $moved_x"
drag $(( tile_x + 40 )) "$tile_y" $(( tile_x + 3 )) "$tile_y"
for _ in $(seq 50); do [ "$(crop_of 1)" = "0.000000000 0.500000000" ] && break; sleep 0.1; done
[ "$(crop_of 1)" = "0.000000000 0.500000000" ] || fail "the tile 3 px from the edge did not snap: $(crop_of 1)"
expect_red $(( out_x + 160 )) 190 40 90 "output 1 after the drags"
echo "PASS"
