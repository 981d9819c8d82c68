#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vorlena need.
# Safe to run again: only missing packages are fetched. Needs root or sudo.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-multimedia-dev libgl-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  fonts-dejavu-core
  libpulse-dev libsndfile1-dev
  pulseaudio pulseaudio-utils pavucontrol
  pipewire pipewire-pulse pipewire-bin wireplumber dbus
  xvfb xauth xdotool imagemagick sox
  libbenchmark-dev
  desktop-file-utils appstream
  clang libclang-rt-14-dev clang-tidy
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
