#!/usr/bin/env bash
# End-to-end run of the SETTINGS screen in the real program: a number field
# changed with real key presses and applied with Enter, the gain slider
# dragged with the real pointer, each written to settings.xml at once, and a
# default composition chosen with BROWSE and saved with SAVE SETTINGS; then
# the program is stopped without its exit save, started again, and a press
# on SAVE SETTINGS writes the values it read back as the ones in use.
#
#   settings_e2e.sh <morvane executable> <repository data folder> <scratch folder>
source "$(dirname "${BASH_SOURCE[0]}")/e2e_start.sh"

# Window-relative places on the panel (its top at 44 px): the value column
# starts about 180 px in, so these points lie inside the 200 px fields and
# the 100 px switches whatever the exact width of the labels.
field_x=265
switch_x=215
bpm_y=$(( 44 + 233 + 14 ))
ndi_y=$(( 44 + 313 + 14 ))
save_y=$(( 44 + 473 + 14 ))
gain_y=$(( 44 + 633 + 14 ))

# The SETTINGS tab, then the BPM field: its text replaced and applied with Enter.
click 145 22
click $field_x $bpm_y
key BackSpace BackSpace BackSpace
key 1 3 7 a minus
key Return
wait_for_setting "<bpm>137</bpm>"

# The gain slider dragged past its right end: 8, saved at the release.
xdotool mousemove --window "$window" $field_x $gain_y mousedown 1
sleep 0.2
xdotool mousemove --window "$window" 700 $gain_y
sleep 0.2
xdotool mouseup 1
wait_for_setting "<audio_gain>8</audio_gain>"
grep -q "<ndion>false</ndion>" "$settings" || fail "the NDI switch changed by itself"

# BROWSE asks the system dialog (the scripted one answers with a fixed path);
# the chosen file becomes the default composition, saved by SAVE SETTINGS.
click $(( field_x + 190 )) $(( 44 + 393 + 14 ))
wait_for_file "$scratch/dialog-args"
sleep 0.5
grep -q -- "--title=Select default composition XML" "$scratch/dialog-args" || fail "the BROWSE dialog title"
click $field_x $save_y
wait_for_setting "<defaultcompo>$scratch/chosen</defaultcompo>"

# Stopped without the exit save and started again on the same folder.
stop_app
start_app
click 145 22
click $switch_x $ndi_y
click $field_x $save_y
wait_for_setting "<ndion>true</ndion>"
grep -q "<bpm>137</bpm>" "$settings" || fail "the tempo read at start is not the one in use: $(cat "$settings")"
grep -q "<audio_gain>8</audio_gain>" "$settings" || fail "the gain read at start is not the one in use"
grep -q "defaultcompo: $scratch/chosen" "$scratch/console.log" || fail "the default composition was not read at start"
echo "PASS"
