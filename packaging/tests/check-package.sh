#!/usr/bin/env bash
# The Debian package as a user meets it: named for the project's version,
# both commands and their files inside, only shared libraries as
# dependencies, no lintian errors; then installed, both commands run from the
# PATH (the program in a window on a private Xvfb) and removed without a
# trace. The argument is a build folder (the package is made from it with
# CPack) or a .deb.
#
# By default the package goes into a root of its own with dpkg, with a
# package database of its own, and is run and removed there: the test
# command changes no system file, and a vorlena installed on the system is
# left as it is. With --on-system (CI, on a machine of its own) it is
# installed with apt and removed again, which needs root (or sudo without a
# password; otherwise it is skipped, saying why), unless a vorlena is
# installed already: that one is left as it is, the package tried in its own
# root. Another apt or dpkg at work is waited for there (as is another
# --on-system run of this check); one that stays busy for five minutes skips
# the install too. Either way every dependency must be present, so that the
# system is left as it was.
#
#   check-package.sh [--on-system] BUILD_DIR|PACKAGE.deb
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

on_system=0
if [ "${1:-}" = --on-system ]; then
  on_system=1
  shift
fi
[ $# -eq 1 ] || { echo "usage: $0 [--on-system] BUILD_DIR|PACKAGE.deb" >&2; exit 2; }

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

# The program in a window: it starts, keeps running, and ends with status 0
# when asked to, as a desktop session asks it. Both commands must be found on
# the PATH as $1/vorlena and $1/vorlena-ltas.
run_both_commands() {
  [ "$(command -v vorlena)" = "$1/vorlena" ] || fail "vorlena is not on the PATH as $1/vorlena"
  [ "$(command -v vorlena-ltas)" = "$1/vorlena-ltas" ] || fail "vorlena-ltas is not on the PATH as $1/vorlena-ltas"
  vorlena-ltas --help 2>&1 | grep -q '^Usage: vorlena-ltas' || fail "vorlena-ltas --help from the PATH"
  # On a display number of its own, as the tests' Xvfb (testsupport/TestXvfb.cpp):
  # the lowest free one may be one that another test's server, still shutting
  # down, then takes away ("could not connect to display").
  local first=$((100 + $$ % 500 * 3)) display program status=0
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
  # With a home of its own: what it keeps there stays out of the user's.
  mkdir -p "$scratch/home"
  env -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
    HOME="$scratch/home" DISPLAY=":$(cat "$scratch/display")" vorlena >"$scratch/vorlena.log" 2>&1 &
  program=$!
  sleep 3
  kill -0 "$program" 2>/dev/null || { cat "$scratch/vorlena.log"; fail "vorlena ended by itself"; }
  kill -TERM "$program"
  wait "$program" || status=$?
  [ "$status" -eq 0 ] || { cat "$scratch/vorlena.log"; fail "vorlena ended with status $status"; }
}

# The package's own files and folders that are still there under $1.
left_under() {
  while read -r f; do
    [ -n "$f" ] && [ "$f" != / ] && [ -e "$1$f" ] && [[ $f == *vorlena* ]] && echo "$1$f"
  done <"$scratch/files" || true
}

# What the system's own vorlena is, as dpkg knows it and as its files are.
system_vorlena() {
  dpkg-query -W -f='${Package} ${Version} ${db:Status-Abbrev}\n' vorlena 2>/dev/null || true
  dpkg --verify vorlena 2>/dev/null || true
}

# apt's plan for installing the package here, with what else it would bring.
plan_install() {
  apt-get -s -q install --reinstall --no-remove "$deb" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log"; fail "apt cannot install the package here"; }
  brought=$(awk '$1 == "Inst" && $2 != "vorlena" { printf "%s ", $2 }' "$scratch/apt.log")
  if [ -n "$brought" ]; then
    echo "installing would also bring ${brought}: install not tried"
    exit 77
  fi
}

# The package in a root of its own, with a package database of its own, run
# and removed there; the system's own vorlena, if any, is left exactly as it
# is. The dependencies come from the system, as apt's plan shows they would.
check_in_private_root() {
  local root=$scratch/root before
  local dpkg_cmd=(dpkg --root="$root" --force-depends)
  [ "$(id -u)" -eq 0 ] || dpkg_cmd+=(--force-not-root)
  before=$(system_vorlena)
  plan_install
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  : >"$root/var/lib/dpkg/status"
  "${dpkg_cmd[@]}" -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
    { cat "$scratch/dpkg.log"; fail "dpkg cannot install the package into a root of its own"; }
  PATH="$root/usr/bin:$PATH" run_both_commands "$root/usr/bin"
  "${dpkg_cmd[@]}" -r vorlena >"$scratch/dpkg.log" 2>&1 ||
    { cat "$scratch/dpkg.log"; fail "dpkg cannot remove the package from its root"; }
  local left
  left=$(left_under "$root")
  [ -z "$left" ] || fail "left behind after removal: $left"
  [ "$(system_vorlena)" = "$before" ] || fail "the installed vorlena changed: $before -> $(system_vorlena)"
  echo "package $(basename "$deb"): lintian clean, installed into a root of its own (the system left as it was)," \
       "both commands ran, removed without a trace"
}

# Installed on the system with apt, run, and removed with apt.
check_on_system() {
  if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || { echo "not root and no password-less sudo: install not tried"; exit 77; }
    sudo_cmd=(sudo -n)
  fi
  plan_install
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
  run_both_commands /usr/bin
  apt_get remove -y -q vorlena >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log"; fail "apt cannot remove the package"; }
  installed_here=0
  local left status
  left=$(left_under "")
  [ -z "$left" ] || fail "left behind after removal: $left"
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' vorlena 2>/dev/null || true)
  [[ -z $status || $status == un* ]] || fail "dpkg still lists vorlena as '$status'"
  echo "package $(basename "$deb"): lintian clean, installed, both commands ran, removed without a trace"
}

if [ "$on_system" -eq 0 ]; then
  check_in_private_root
  exit 0
fi
# One run at a time from here: a second one (another build checked at the
# same time) would find this run's package installed, or remove it under it.
# A lock file another user left cannot be opened for writing, but locked.
lock=/tmp/vorlena-check-package.lock
{ exec 9>>"$lock"; } 2>/dev/null || exec 9<"$lock"
flock -w "$lock_wait" 9 || { echo "another package check kept its lock for ${lock_wait} s: install not tried"; exit 77; }
if dpkg-query -W -f='${db:Status-Abbrev}' vorlena 2>/dev/null | grep -q '^ii'; then
  check_in_private_root
else
  check_on_system
fi
