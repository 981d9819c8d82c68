#!/usr/bin/env bash
# Makes sure what Vorlena needs is on this machine, installing what is missing
# with apt where there is apt.
#
#   scripts/install-deps.sh            what building and running the program needs
#   scripts/install-deps.sh --test     that and the test laboratory (scripts/test.sh)
#   scripts/install-deps.sh --package  that and the Debian packaging tools
#   scripts/install-deps.sh --list [--test|--package]
#                                      print the Debian packages, install nothing
#
# What the build needs is looked for directly (commands, pkg-config, font
# files), so with everything present neither apt nor dpkg is asked and off
# Debian the missing pieces are named with their Fedora and Arch packages.
# apt never removes a package here and no system file is edited: where apt
# would have to remove something, this stops and says what.
set -euo pipefail

# What building and running needs: how it is found, then its package on
# Debian and Ubuntu, Fedora and Arch.
build_needs=(
  "command c++ g++ gcc-c++ gcc"
  "command make make make make"
  "command cmake cmake cmake cmake"
  "command pkg-config pkg-config pkgconf-pkg-config pkgconf"
  "pkg-config Qt6Widgets qt6-base-dev qt6-qtbase-devel qt6-base"
  "pkg-config libpulse libpulse-dev pulseaudio-libs-devel libpulse"
  "pkg-config sndfile libsndfile1-dev libsndfile-devel libsndfile"
  "pkg-config soxr libsoxr-dev soxr-devel libsoxr"
  "font DejaVuSans.ttf fonts-dejavu-core dejavu-sans-fonts ttf-dejavu"
  "font LiberationSans-Regular.ttf fonts-liberation2 liberation-sans-fonts ttf-liberation"
  "qt-plugin imageformats/libqsvg.so libqt6svg6 qt6-qtsvg qt6-svg"
)

# Debian packages that only building the Debian package needs.
packaging_packages=(dpkg-dev file)

# The test laboratory: the Qt Multimedia fallback and its GStreamer plugins,
# the sources of the comma locales the tests compile, private sound servers
# and X server, the tools the tests drive, a speech synthesiser and Praat
# (recordings and a peer's spectra), the benchmarks' libraries, the
# validators of the installed files and of the package, and the second
# compiler, linter and format checker of CI.
test_packages=(
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  locales
  pulseaudio pulseaudio-utils pavucontrol
  pipewire pipewire-pulse pipewire-bin wireplumber dbus
  xvfb xauth xdotool x11-utils imagemagick sox espeak-ng praat flite
  openbox weston qt6-wayland
  libbenchmark-dev libxdamage-dev
  desktop-file-utils appstream lintian
  clang libclang-rt-14-dev clang-tidy clang-format
  "${packaging_packages[@]}"
)

list_only=0
extra=()
purpose="building and running Vorlena needs"
for argument in "$@"; do
  case $argument in
    --list) list_only=1 ;;
    --test) extra=("${test_packages[@]}"); purpose="building, running and testing Vorlena need" ;;
    --package) extra=("${packaging_packages[@]}"); purpose="building Vorlena's Debian package needs" ;;
    *) echo "usage: $0 [--list] [--test|--package]" >&2; exit 2 ;;
  esac
done

# Field $1 of a need (0: how it is found, 1: name, 2: Debian, 3: Fedora, 4: Arch).
field() { local -a f; read -ra f <<<"$2"; echo "${f[$1]}"; }

if [ "$list_only" -eq 1 ]; then
  for need in "${build_needs[@]}"; do field 2 "$need"; done
  [ ${#extra[@]} -eq 0 ] || printf '%s\n' "${extra[@]}"
  exit 0
fi

font_present() {
  local dir
  for dir in /usr/share/fonts /usr/local/share/fonts "${XDG_DATA_HOME:-$HOME/.local/share}/fonts" "$HOME/.fonts"; do
    [ -d "$dir" ] && [ -n "$(find "$dir" -name "$1" -print -quit 2>/dev/null)" ] && return 0
  done
  return 1
}

present() {  # how name
  case $1 in
    command) command -v "$2" >/dev/null ;;
    pkg-config) command -v pkg-config >/dev/null && pkg-config --exists "$2" ;;
    font) font_present "$2" ;;
    # Qt loads it at run time: the window icon is drawn from an SVG.
    qt-plugin) command -v pkg-config >/dev/null &&
      [ -f "$(pkg-config --variable=libdir Qt6Gui 2>/dev/null)/qt6/plugins/$2" ] ;;
  esac
}

missing_needs=()
for need in "${build_needs[@]}"; do
  present "$(field 0 "$need")" "$(field 1 "$need")" || missing_needs+=("$need")
done

missing_packages=()
for need in "${missing_needs[@]}"; do missing_packages+=("$(field 2 "$need")"); done
if [ ${#extra[@]} -gt 0 ]; then
  if ! command -v dpkg-query >/dev/null; then
    echo "install-deps.sh: the test laboratory and the packaging tools are Debian packages;" \
         "on this system install the equivalents of: ${extra[*]}" >&2
    exit 1
  fi
  # One query for all packages: dpkg reads its database once, not once per
  # package (and fails when one is unknown to it, which only means missing).
  installed=" $({ dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${extra[@]}" 2>/dev/null || true; } |
    awk '$2 == "ii" { printf "%s ", $1 }')"
  for p in "${extra[@]}"; do
    [[ "$installed" == *" $p "* ]] || missing_packages+=("$p")
  done
fi
[ ${#missing_packages[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null; then
  {
    echo "install-deps.sh: missing what building Vorlena needs, and there is no apt to install it:"
    for need in "${missing_needs[@]}"; do
      echo "  $(field 1 "$need") ($(field 0 "$need"))"
    done
    echo "Fedora: sudo dnf install $(for n in "${missing_needs[@]}"; do printf '%s ' "$(field 3 "$n")"; done)"
    echo "Arch:   sudo pacman -S --needed $(for n in "${missing_needs[@]}"; do printf '%s ' "$(field 4 "$n")"; done)"
  } >&2
  exit 1
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing with apt what $purpose (${#missing_packages[@]} packages): ${missing_packages[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# apt's own output goes to a log, shown only when something fails.
log=$(mktemp --tmpdir vorlena-install.XXXXXX.log)
failed() {
  cat "$log" >&2
  echo "install-deps.sh: $1 (output above, also in $log)" >&2
  exit 1
}
# Another apt or dpkg at work (a second build installing at the same time) is
# waited for, up to ten minutes, instead of failing at once on its lock.
apt_wait=(-o DPkg::Lock::Timeout=600)
# The timeout does not cover the lock of the package lists: wait for that here.
update_lists() {
  for _ in $(seq 600); do
    "${sudo_cmd[@]}" apt-get update -q >"$log" 2>&1 && return 0
    grep -q '^E: Could not get lock /var/lib/apt/lists/lock' "$log" || return 1
    sleep 1
  done
  return 1
}
update_lists || failed "apt-get update failed"
# A package that conflicts with an installed one (pulseaudio with a desktop's
# PipeWire, say) makes apt remove the installed one: ask first, and stop.
apt-get -s install --no-install-recommends "${missing_packages[@]}" >"$log" 2>&1 ||
  failed "apt cannot install ${missing_packages[*]}"
removed=$(sed -n 's/^Remv \([^ ]*\).*/\1/p' "$log" | tr '\n' ' ')
if [ -n "$removed" ]; then
  rm -f "$log"
  echo "install-deps.sh: apt would have to remove installed packages for them (${removed% });" \
       "nothing was installed. Install what is missing by your own choice, or run the tests in a container." >&2
  exit 1
fi
"${sudo_cmd[@]}" apt-get "${apt_wait[@]}" install -y -q --no-install-recommends --no-remove "${missing_packages[@]}" >"$log" 2>&1 ||
  failed "installing ${missing_packages[*]} failed"
rm -f "$log"
