#!/usr/bin/env bash
# Runs the UI-capture mode of the built program on a scratch copy of the data
# folder and fails on any report assert that is not 1 and on any missing
# picture or report. The pictures stay in the scratch folder for a look.
#
#   uishot-check.sh <morvane executable> <repository data folder> <scratch folder> <MORVANE_UISHOT value> <captures>
set -euo pipefail

exe="$1"
repo_data="$2"
scratch="$3"
value="$4"
expected="$5"

fail() {
  echo "FAIL: uishot $value: $*" >&2
  exit 1
}

[ -n "${DISPLAY:-}" ] || fail "no display: run it under xvfb-run"

source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/uishot_app.sh"
make_uishot_app "$exe" "$repo_data" "$scratch" "<renderwidth>640</renderwidth><renderheight>360</renderheight><bpm>97</bpm>"
before="$(sha256sum < "$data/settings.xml")"

log="$scratch/run.log"
start=$(date +%s)
status=0
MORVANE_UISHOT="$value" timeout 600 "$scratch/app/morvane" > "$log" 2>&1 || status=$?
echo "uishot $value: exit $status after $(( $(date +%s) - start )) s"
[ "$status" = 0 ] || fail "exit status $status: $(tail -5 "$log")"
grep -q "rk_uishot: done: $expected captures" "$log" || fail "no 'done: $expected captures' line"
[ "$(sha256sum < "$data/settings.xml")" = "$before" ] || fail "the capture rewrote settings.xml"

folder="$data/uishots/$value"
pictures=$(find "$folder" -name '*_*.png' ! -name 'media_fixture.png' | wc -l)
[ "$pictures" = "$expected" ] || fail "$pictures pictures instead of $expected"
for picture in "$folder"/*x*_*.png; do
  report="${picture%.png}.txt"
  [ -s "$report" ] || fail "no report beside $(basename "$picture")"
done
bad="$(grep -H '^assert\..*=' "$folder"/*.txt | grep -v '=1$' || true)"
[ -z "$bad" ] || fail "asserts not 1:
$bad"
echo "uishot $value: $pictures pictures, every assert 1 ($folder)"
