#!/usr/bin/env bash
# What the run command installs, resolved by apt against a simulated GNOME
# desktop (gnome-core, PipeWire as its sound server through pipewire-audio):
# it must remove nothing and bring no sound server, display server, test
# tool, second compiler or linter. Only simulations run; the desktop's
# package status is made from the machine's package lists in a scratch folder.
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# No cache files written: apt builds its cache in memory from the status given.
apt_sim=(apt-get -s -q -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
         -o "Dir::State::status=$scratch/status" install --no-install-recommends)

if ! apt-cache policy gnome-core 2>/dev/null | grep Candidate: | grep -qv '(none)'; then
  echo "no package lists with gnome-core here (run apt-get update); skipped"
  exit 77
fi

# The desktop: gnome-core and pipewire-audio with everything they depend on,
# as apt resolves them on an empty system, marked installed.
: >"$scratch/status"
"${apt_sim[@]}" gnome-core pipewire-audio >"$scratch/desktop" 2>&1
sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1=\2/p' "$scratch/desktop" >"$scratch/pins"
xargs apt-cache show <"$scratch/pins" |
  awk 'BEGIN { RS = ""; ORS = "\n\n" } { sub(/\n/, "\nStatus: install ok installed\n"); print }' \
  >"$scratch/status"
grep -qx "Package: pipewire-audio" "$scratch/status"

mapfile -t packages < <("$source_dir/scripts/install-deps.sh" --list)
"${apt_sim[@]}" --no-remove "${packages[@]}" >"$scratch/run" 2>&1 || {
  cat "$scratch/run"
  echo "apt cannot install the run command's packages on the desktop without removing some"
  exit 1
}
removed=$(grep '^Remv ' "$scratch/run" || true)
forbidden=$(awk '$1 == "Inst" { print $2 }' "$scratch/run" |
  grep -E '^(pulseaudio|pipewire|wireplumber|jackd|xvfb|xserver-|xwayland|xauth|xdotool|imagemagick|sox$|clang|llvm|lintian|desktop-file-utils|appstream|libbenchmark|libxdamage-dev|locales$|qt6-multimedia|gstreamer)' || true)
if [ -n "$removed$forbidden" ]; then
  echo "the run command's packages (${packages[*]}) on a GNOME desktop:"
  [ -z "$removed" ] || echo "remove: $removed"
  [ -z "$forbidden" ] || echo "bring what only tests use, or a second server: $forbidden"
  exit 1
fi
echo "the run command's ${#packages[@]} packages install $(grep -c '^Inst ' "$scratch/run") packages on a GNOME desktop, remove none"
