#!/usr/bin/env bash
# The Debian package as a user meets it: named for the project's version,
# both commands and their files inside, only shared libraries as
# dependencies, no lintian errors; then installed with apt, both commands run
# from the PATH (the program in a window on a private Xvfb) and removed
# without a trace. The argument is a build folder (the package is made from
# it with CPack) or a .deb.
#
# Installing needs root (or sudo without a password), no vorlena installed
# and every dependency present, so that removing the package leaves the
# system as it was; otherwise that part is skipped. Another apt or dpkg at
# work is waited for (as is another run of this check); one that stays busy
# for five minutes skips the install too, saying so.
set -euo pipefail
scratch=$(mktemp -d)
sudo_cmd=()
installed_here=0
xvfb=
lock_wait=300 # seconds
# apt waits for the package manager's lock (dpkg itself would fail at once).
apt_get() { "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@"; }
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  if [ "$installed_here" -eq 1 ]; then
    apt_get remove -y -q vorlena >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

if [[ $1 == *.deb ]]; then
  deb=$(realpath "$1")
else
  build_dir=$(realpath "$1")
  cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack failed"; }
  deb=$(echo "$scratch"/vorlena_*.deb)
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
  [ "$(basename "$deb")" = "vorlena_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "package named $(basename "$deb"), not for version $version"
fi

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$scratch/files"
for f in /usr/bin/vorlena /usr/bin/vorlena-ltas \
         /usr/share/applications/org.vorlena.Vorlena.desktop \
         /usr/share/icons/hicolor/scalable/apps/org.vorlena.Vorlena.svg \
         /usr/share/metainfo/org.vorlena.Vorlena.metainfo.xml \
         /usr/share/man/man1/vorlena.1.gz /usr/share/man/man1/vorlena-ltas.1.gz; do
  grep -qx "$f" "$scratch/files" || fail "$f missing from the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6widgets6* && $depends == *libpulse0* ]] ||
  fail "dependencies not read from the binaries: $depends"
if grep -qE '(^|, )(pulseaudio|pipewire|wireplumber|xvfb|xserver)' <<<"$depends"; then
  fail "depends on a server: $depends"
fi
lintian --fail-on error "$deb" || fail "lintian reports errors"

if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || { echo "not root and no password-less sudo: install not tried"; exit 77; }
  sudo_cmd=(sudo -n)
fi
# One run at a time from here: a second one (another build checked at the
# same time) would find this run's package installed, or remove it under it.
exec 9>>/tmp/vorlena-check-package.lock
flock -w "$lock_wait" 9 || { echo "another package check kept its lock for ${lock_wait} s: install not tried"; exit 77; }
if dpkg-query -W -f='${db:Status-Abbrev}' vorlena 2>/dev/null | grep -q '^ii'; then
  echo "vorlena is installed here already: install not tried"
  exit 77
fi
apt-get -s -q install --no-remove "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt cannot install the package here"; }
brought=$(awk '$1 == "Inst" && $2 != "vorlena" { printf "%s ", $2 }' "$scratch/apt.log")
if [ -n "$brought" ]; then
  echo "installing would also bring ${brought}: install not tried"
  exit 77
fi

export DEBIAN_FRONTEND=noninteractive
installed_here=1
if ! apt_get install -y -q --no-remove "$deb" >"$scratch/apt.log" 2>&1; then
  busy=$(grep -m 1 -E '^E: (Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock)' "$scratch/apt.log" || true)
  if [ -n "$busy" ]; then
    installed_here=0
    echo "the package manager stayed busy for ${lock_wait} s (${busy#E: }): install not tried"
    exit 77
  fi
  cat "$scratch/apt.log"
  fail "apt cannot install the package"
fi
[ "$(command -v vorlena)" = /usr/bin/vorlena ] || fail "vorlena is not on the PATH"
vorlena-ltas --help 2>&1 | grep -q '^Usage: vorlena-ltas' || fail "vorlena-ltas --help from the PATH"

# The program in a window: it starts, keeps running, and ends with status 0
# when asked to, as a desktop session asks it.
# On a display number of its own, as the tests' Xvfb (testsupport/TestXvfb.cpp):
# the lowest free one may be one that another test's server, still shutting
# down, then takes away ("could not connect to display").
first=$((100 + $$ % 500 * 3))
for display in "$first" $((first + 1)) $((first + 2)); do
  Xvfb ":$display" -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 50); do
    [ -s "$scratch/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$scratch/display" ] && break
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
env -u QT_QPA_PLATFORM DISPLAY=":$(cat "$scratch/display")" vorlena >"$scratch/vorlena.log" 2>&1 &
program=$!
sleep 3
kill -0 "$program" 2>/dev/null || { cat "$scratch/vorlena.log"; fail "vorlena ended by itself"; }
kill -TERM "$program"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/vorlena.log"; fail "vorlena ended with status $status"; }

apt_get remove -y -q vorlena >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt cannot remove the package"; }
installed_here=0
left=$(while read -r f; do [ -n "$f" ] && [ "$f" != / ] && [ -e "$f" ] && [[ $f == *vorlena* ]] && echo "$f"; done <"$scratch/files" || true)
[ -z "$left" ] || fail "left behind after removal: $left"
status=$(dpkg-query -W -f='${db:Status-Abbrev}' vorlena 2>/dev/null || true)
[[ -z $status || $status == un* ]] || fail "dpkg still lists vorlena as '$status'"
echo "package $(basename "$deb"): lintian clean, installed, both commands ran, removed without a trace"
