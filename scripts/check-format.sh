#!/usr/bin/env bash
# Checks that the tracked C++ files are laid out as .clang-format describes
# (clang-format --dry-run -Werror); prints what differs and fails if any does.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z "*.h" "*.cpp" | xargs -0 -n 1 clang-format --dry-run -Werror
