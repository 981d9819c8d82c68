#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the program's own
# sources (tests, benchmarks and generated files excluded), each with the
# flags of a build that compiles it: the default build, else the qt-sound
# build (the Qt Multimedia back end, sound/qt). A source that no build here
# compiles (desktop/GraphicalDisplayNone.cpp, for systems without X and
# Wayland) is read with the flags clang-tidy infers from its folder's files
# in the default build. Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=(build build-qt-sound)
# The generated moc and resource files must exist before the sources are read.
for preset in default qt-sound; do
  cmake --preset "$preset" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" >/dev/null
done
compiled_in() { grep -qF "\"file\": \"$PWD/$2\"" "$1/compile_commands.json"; }
mapfile -t sources < <(git ls-files '*.cpp' | grep -Ev '(^|/)(tests|bench|fuzz)/')
declare -A by_build=()
inferred=()
for source in "${sources[@]}"; do
  found=
  for build in "${builds[@]}"; do
    if compiled_in "$build" "$source"; then
      found=$build
      break
    fi
  done
  if [ -n "$found" ]; then
    by_build[$found]+="$PWD/$source "
  else
    inferred+=("$PWD/$source")
  fi
done
status=0
for build in "${builds[@]}"; do
  [ -n "${by_build[$build]:-}" ] || continue
  read -ra files <<<"${by_build[$build]}"
  echo "clang-tidy: ${#files[@]} sources with the flags of $build/" >&2
  run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${files[@]}" || status=1
done
if [ ${#inferred[@]} -gt 0 ]; then
  echo "clang-tidy: ${inferred[*]#"$PWD/"} with flags inferred from build/" >&2
  clang-tidy -quiet -p build "${inferred[@]}" || status=1
fi
exit "$status"
