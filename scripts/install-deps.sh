#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vorlena need.
# Safe to run again: only missing packages are fetched. Needs root or sudo.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-multimedia-dev libgl-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  fonts-dejavu-core
  pulseaudio pulseaudio-utils pavucontrol
  xvfb xauth xdotool imagemagick sox
  libbenchmark-dev
  desktop-file-utils appstream
  clang libclang-rt-14-dev clang-tidy
)

# One query for all packages: dpkg reads its database once, not once per package.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null |
  awk '$2 == "ii" { print $1 }')
missing=()
for p in "${packages[@]}"; do
  [[ " ${installed[*]} " == *" $p "* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing the packages Vorlena needs (${#missing[@]} missing) ..." >&2
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# apt's own output goes to a log, shown only when something fails.
log=$(mktemp --tmpdir vorlena-install.XXXXXX.log)
if ! { "${sudo_cmd[@]}" apt-get update -q &&
       "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "install-deps.sh: installing ${missing[*]} failed (output above, also in $log)" >&2
  exit 1
fi
rm -f "$log"
