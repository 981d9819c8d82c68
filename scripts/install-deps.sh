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
  libpulse-dev
  pulseaudio pulseaudio-utils pavucontrol
  pipewire pipewire-pulse pipewire-bin wireplumber dbus
  xvfb xauth xdotool imagemagick sox
  libbenchmark-dev libxdamage-dev
  libsndfile1-dev libsoxr-dev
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

# Comma-separator locales that the value text is tested in.
test_locales=(pl_PL.UTF-8 de_DE.UTF-8)

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing the packages Vorlena needs (${#missing[@]} missing) ..." >&2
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
fi

# `locale -a` spells UTF-8 as "utf8".
available=$(locale -a)
generate=0
for l in "${test_locales[@]}"; do
  if ! grep -qx "${l%.UTF-8}.utf8" <<<"$available"; then
    "${sudo_cmd[@]}" sed -i "s/^# *\($l UTF-8\)\$/\1/" /etc/locale.gen
    generate=1
  fi
done
if [ "$generate" -eq 1 ]; then
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
