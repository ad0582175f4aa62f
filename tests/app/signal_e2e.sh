#!/usr/bin/env bash
# End-to-end run of ending the real program with a signal: SIGTERM and then
# SIGINT each end it as closing the window does, with the shutdown's saves
# (settings.xml written whole) and exit status 0; then SIGTERM again while
# frames are heavy, and while a paint stroke far heavier than a frame is drawn.
#
#   signal_e2e.sh <morvane executable> <repository data folder> <scratch folder>
source "$(dirname "${BASH_SOURCE[0]}")/e2e_start.sh"

settings="$data/settings.xml"

# Sends the signal and waits up to 20 s for the program to end; its status must be 0.
end_with() {
  kill "-$1" "$pid"
  for _ in $(seq 200); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2> /dev/null && fail "the program did not end on $1"
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "the program ended with status $status on $1"
}

for signal in TERM INT; do
  # The fixture's settings.xml holds a few values only; the shutdown writes every one.
  grep -q "<osc_port_in>" "$settings" && sed -i 's|<osc_port_in>[0-9]*</osc_port_in>||' "$settings"
  grep -q "<osc_port_in>" "$settings" && fail "the settings still hold the port"
  end_with "$signal"
  grep -q "<osc_port_in>" "$settings" || fail "SIG$signal did not save the settings: $(cat "$settings")"
  grep -q "<renderwidth>64</renderwidth>" "$settings" || fail "the render size was not kept"
  grep -q "SIG$signal received" "$scratch/console.log" || fail "nothing said SIG$signal ended the program"
  [ "$signal" = TERM ] && start_app
done

# A heavy frame: a large render size and several boxes that each take a long
# while to render in software GL. A signal that lands in such a frame skips
# the rest of it; the program still ends with its saves and status 0.
cat > "$settings" <<'XML'
<?xml version="1.0"?>
<settings><renderwidth>7680</renderwidth><renderheight>4320</renderheight><ndion>false</ndion><spouton>false</spouton></settings>
XML
{
  echo '<?xml version="1.0"?>'
  echo '<activerender>0</activerender>'
  for i in 1 2 3 4 5 6; do
    echo "<box><nombre>heavy$i</nombre><x>$((100 * i))</x><y>300</y><directory>shaders/generative/noise_clouds.frag</directory><uid>b1_$i</uid><onoff>1</onoff></box>"
  done
} > "$data/savefiles/data.xml"
start_app
sleep 2
end_with TERM
grep -q "<renderwidth>7680</renderwidth>" "$settings" || fail "the heavy run did not save the settings: $(cat "$settings")"

# A paint box whose one layer would take minutes to draw in one frame in
# software GL: three soft, translucent brush strokes as wide as the canvas
# through 2,000 points each. Its drawing is spread over frames, so the signal
# still ends the program with its saves.
cat > "$settings" <<XML
<?xml version="1.0"?>
<settings><renderwidth>64</renderwidth><renderheight>48</renderheight><ndion>false</ndion><spouton>false</spouton><osc_port_in>$osc_port</osc_port_in></settings>
XML
stroke() {
  echo -n "<stroke><color>1 0.5 0.2 0.5</color><size>1</size><hardness>0</hardness><erase>0</erase><tool>0</tool><pts>"
  awk -v seed="$1" 'BEGIN { srand(seed); for (i = 0; i < 2000; i++) printf "%s%d,%d,128", (i ? " " : ""), 16384 + int(rand() * 32767), 16384 + int(rand() * 32767) }'
  echo -n "</pts></stroke>"
}
{
  echo '<?xml version="1.0"?>'
  echo '<activerender>0</activerender>'
  echo "<box><nombre>PAINT</nombre><x>300</x><y>300</y><directory>paint</directory><uid>b1_1</uid><onoff>1</onoff>"
  echo "<paint><canvasSize>1920 1080</canvasSize><frame><layer>$(stroke 1)$(stroke 2)$(stroke 3)</layer></frame></paint></box>"
} > "$data/savefiles/data.xml"
start_app
sleep 2
end_with TERM
grep -q "<renderwidth>64</renderwidth>" "$settings" || fail "the paint run did not save the settings: $(cat "$settings")"
echo "PASS"
