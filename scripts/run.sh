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
# CMake re-runs itself from here when a CMakeLists.txt has changed.
[ -x build/app/vorlena ] || echo "Building Vorlena (the first time takes a few minutes) ..." >&2
quietly "building" cmake --build --preset default --target vorlena -j "$(nproc)"
exec build/app/vorlena "$@"
