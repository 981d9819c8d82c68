#!/usr/bin/env bash
# Installs what is missing (the test laboratory too), builds and runs every
# test (unit, window, the real audio path under Xvfb with private sound
# servers, and the Debian package).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
scripts/build.sh default
scripts/ctest.sh default
