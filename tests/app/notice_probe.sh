# The notice line read back from the screen, for the end-to-end scripts:
# sourced after e2e_start.sh, which sets window, scratch and fail.
#
# The notice's strip: 28 px high, 60 px above the bottom edge, centred; the
# middle 240 px lie inside it whatever the length of the path it shows.
strip_w=240
strip_h=28
# The system's interpreter starts far faster than a version manager's shim.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

# Grabs the strip from the screen once and prints which notice it shows:
# "saved" or "failed" (mostly that notice's panel colour, with text of its
# colour on it) or "none".
notice_on_screen() {
  local raw="$scratch/strip.raw"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  ffmpeg -loglevel error -y -f x11grab -video_size "${strip_w}x${strip_h}" \
    -i "$DISPLAY+$(( X + (WIDTH - strip_w) / 2 )),$(( Y + HEIGHT - 60 ))" \
    -frames:v 1 -f rawvideo -pix_fmt rgb24 "$raw" || { echo none; return; }
  "$python" - "$raw" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
pixels = [data[i:i + 3] for i in range(0, len(data) - 2, 3)]
def near(p, c, tol):
    return all(abs(a - b) <= tol for a, b in zip(p, c))
for kind, panel, text in (("saved", (10, 34, 38), (0, 175, 190)), ("failed", (40, 12, 12), (240, 110, 100))):
    on_panel = sum(near(p, panel, 20) for p in pixels)
    in_text = sum(near(p, text, 45) for p in pixels)
    if pixels and on_panel > len(pixels) // 2 and in_text >= 20:
        print(kind)
        break
else:
    print("none")
PY
}

# Waits up to 3 s for the notice to show.
expect_notice() {  # kind, what was done
  for _ in $(seq 15); do
    [ "$(notice_on_screen)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "no $1 notice on screen after $2"
}

# Waits up to 8 s for the notice to be gone.
expect_no_notice() {
  for _ in $(seq 40); do
    [ "$(notice_on_screen)" = none ] && return 0
    sleep 0.1
  done
  fail "the notice stayed on screen"
}

