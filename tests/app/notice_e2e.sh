#!/usr/bin/env bash
# End-to-end run of the notices that say where a save went, read back from the
# screen of the real program: the quick save (s), the SAVE modal (Control+Shift+S
# and Enter) and Control+S through the save dialog each put the teal "Saved"
# notice at the bottom centre of the window, a save that fails puts the red
# one there, and a notice goes away by itself a few seconds later.
#
#   notice_e2e.sh <morvane executable> <repository data folder> <scratch folder>
source "$(dirname "${BASH_SOURCE[0]}")/e2e_start.sh"

source "$(dirname "${BASH_SOURCE[0]}")/notice_probe.sh"

xdotool mousemove --window "$window" $(( WIDTH / 2 )) $(( HEIGHT / 3 ))
[ "$(notice_on_screen)" = none ] || fail "a notice is drawn before anything was saved"

# The quick save of the current composition.
key s
wait_for_file "$data/savefiles/data.xml"
expect_notice saved "the quick save"
expect_no_notice

# Control+S: the dialog answers with a path a folder stands in the way of, so
# the save fails and says so; once the folder is gone the same save works.
mkdir -p "$scratch/chosen.xml"
key ctrl+s
wait_for_file "$scratch/dialog-args"
expect_notice failed "a save that failed"
expect_no_notice
rmdir "$scratch/chosen.xml"
rm -f "$scratch/dialog-args"
key ctrl+s
wait_for_file "$scratch/chosen.xml"
expect_notice saved "Control+S"
expect_no_notice

# The SAVE modal under a typed name (it opens holding the session's name).
key ctrl+shift+s
key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
key n o t e Return
wait_for_file "$data/savefiles/note.xml"
expect_notice saved "the SAVE modal"
echo "PASS"
