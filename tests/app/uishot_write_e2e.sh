#!/usr/bin/env bash
# The UI capture when its files cannot be written: a picture, a report or a
# fixture file that does not land ends the run with status 1 and a line naming
# the file, never with "done". A folder standing where the file must go makes
# the write fail for root too; a full tmpfs (where mounting is allowed) is the
# full disk itself.
#
#   uishot_write_e2e.sh <morvane executable> <repository data folder> <scratch folder>
set -euo pipefail

exe="$1"
repo_data="$2"
scratch="$3"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ -n "${DISPLAY:-}" ] || fail "no display: run the tests under xvfb-run"

full="$scratch/app/data/uishots/full"
# A run killed by its timeout may have left the tmpfs mounted.
if mountpoint -q "$full" 2> /dev/null; then umount -l "$full"; fi
source "$(dirname "${BASH_SOURCE[0]}")/../support/uishot_app.sh"
make_uishot_app "$exe" "$repo_data" "$scratch" "<renderwidth>320</renderwidth><renderheight>180</renderheight>"

# Runs the capture into uishots/$1; expects status 1, the line naming the $2
# file $3, and no "done" line.
expect_stop() {
  local value="$1" what="$2" path="$3" log="$scratch/$1.log" status=0
  MORVANE_UISHOT="$value" timeout 300 "$scratch/app/morvane" > "$log" 2>&1 || status=$?
  [ "$status" = 1 ] || fail "uishot $value: exit status $status: $(grep rk_uishot "$log" | tail -3)"
  grep -qF "rk_uishot: could not write the $what $path; capture stopped" "$log" \
    || fail "uishot $value: no line named the $what $path: $(grep rk_uishot "$log" | tail -3)"
  ! grep -q "rk_uishot: done" "$log" || fail "uishot $value: a failed run said done"
}

# Name of the capture folder, file in the way, what the line calls it.
cases=(
  "pictures 1440x810_collapsed.png picture"
  "reports 1440x810_collapsed.txt report"
  "layout window_fixture.frag fixture"
  "media media_fixture.png fixture"
)
for row in "${cases[@]}"; do
  read -r value blocked what <<< "$row"
  mkdir -p "$data/uishots/$value/$blocked"
  expect_stop "$value" "$what" "$data/uishots/$value/$blocked"
done
# What could be written before the failure was.
[ -s "$data/uishots/reports/1440x810_collapsed.png" ] || fail "the picture before the blocked report is missing"
[ -s "$data/uishots/media/1440x810_long_title.txt" ] || fail "the scenes before the media fixture left no report"

# A full file system, as a person's full disk would be.
mkdir -p "$full"
if mount -t tmpfs -o size=64k tmpfs "$full" 2> /dev/null; then
  trap 'umount -l "$full" 2> /dev/null || true' EXIT
  head -c 1M /dev/zero > "$full/filler" 2> /dev/null || true
  expect_stop full picture "$full/1440x810_collapsed.png"
  [ -z "$(find "$full" -name '*.txt')" ] || fail "a full disk left report files: $(ls "$full")"
else
  echo "skipped the full tmpfs: mounting is not allowed here"
fi
echo "PASS"
