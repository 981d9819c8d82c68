#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vorlena need.
# Safe to run again: only missing packages are fetched. Needs root or sudo.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-multimedia-dev libgl-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  fonts-dejavu-core fonts-liberation2
  locales
  pulseaudio pulseaudio-utils pavucontrol
  xvfb xauth xdotool imagemagick sox
  libbenchmark-dev
  desktop-file-utils appstream
  clang libclang-rt-14-dev clang-tidy
)

# Comma-separator locales that the value text is tested in.
test_locales=(pl_PL.UTF-8 de_DE.UTF-8)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# `locale -a` spells UTF-8 as "utf8".
generate=0
for l in "${test_locales[@]}"; do
  if ! locale -a | grep -qx "${l%.UTF-8}.utf8"; then
    "${sudo_cmd[@]}" sed -i "s/^# *\($l UTF-8\)\$/\1/" /etc/locale.gen
    generate=1
  fi
done
if [ "$generate" -eq 1 ]; then
  "${sudo_cmd[@]}" locale-gen
fi
