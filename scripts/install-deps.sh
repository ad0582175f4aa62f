#!/usr/bin/env bash
# Installs every build, run and test dependency of Morvane from Debian packages.
# Idempotent: packages already present are left alone; sudo is used only when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libglfw3-dev libglew-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils
  libfreetype-dev libfreeimage-dev libgif-dev libpugixml-dev libglm-dev
  librtaudio-dev librtmidi-dev liblo-dev libasound2-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  linux-libc-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxi-dev
  xvfb xauth xdotool zenity
  ccache clang libclang-rt-14-dev
  liblo-tools jackd2 libjack-jackd2-dev ffmpeg libv4l-dev
  fonts-dejavu-core
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "install-deps: every package is present"
fi
