#!/usr/bin/env bash
# Installs what is missing, builds Morvane and runs it on the bundled data folder.
# Without a display it runs under a virtual one (Xvfb).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_BUILD_TESTS=OFF
cmake --build "$root/build" --target morvane -j"$(nproc)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/bin/morvane" "$@"
else
  echo "run: no display; running under Xvfb"
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$root/build/bin/morvane" "$@"
fi
