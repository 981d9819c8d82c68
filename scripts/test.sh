#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (unit, window and the
# real audio path under Xvfb with a private PulseAudio).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
ctest --preset default -j "$(nproc)"
