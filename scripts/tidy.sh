#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the program's own
# sources (tests, benchmarks and generated files excluded). Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# The generated moc and resource files must exist before the sources are read.
cmake --build --preset default -j "$(nproc)" >/dev/null
mapfile -t sources < <(git ls-files '*.cpp' | grep -Ev '(^|/)(tests|bench|fuzz)/')
run-clang-tidy -quiet -p build -j "$(nproc)" "${sources[@]/#/$PWD/}"
