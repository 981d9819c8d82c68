#!/usr/bin/env bash
# Installs what is missing, builds the program (only it and what it links) and
# starts it. On a built tree this is a quick check of each step: the configure
# step runs only when the build folder is missing or older than the presets,
# and the build step only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

log=build/run-build.log
# Prints the step's one-line description, keeps its output in the log and
# shows the log only when the step fails.
quietly() {
  local what=$1; shift
  mkdir -p build
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "run.sh: $what failed (output above, also in $log)" >&2
    exit 1
  fi
}

if [ ! -f build/CMakeCache.txt ] || [ ! -f build/Makefile ] || [ CMakePresets.json -nt build/CMakeCache.txt ]; then
  echo "Configuring the build in build/ ..." >&2
  quietly "configuring" cmake --preset default
fi
program=build/app/vorlena
# No source or build file newer than the program: it is up to date, and
# asking the build tool would only cost seconds of dependency checks.
changed_source() {
  scripts/changed-sources.sh "$program"
}
build_program() {
  # CMake re-runs itself from here when a CMakeLists.txt has changed.
  quietly "building" cmake --build --preset default --target vorlena -j "$(nproc)"
  touch "$program"   # the link is skipped when no object changed
}
if [ ! -x "$program" ]; then
  echo "Building Vorlena for the first time ..." >&2
  build_program
elif [ -n "$(changed_source)" ]; then
  echo "Rebuilding Vorlena ..." >&2
  build_program
fi
exec "$program" "$@"
