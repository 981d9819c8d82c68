#!/usr/bin/env bash
# Builds the Debian package build-package/vorlena_<version>_<arch>.deb:
# installs what is missing (what building needs, and dpkg-dev and file for
# reading the dependencies from the binaries), then configures, builds and
# packs with the "package" workflow preset, using every core.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
mkdir -p build-package
log=build-package/package.log
if ! CMAKE_BUILD_PARALLEL_LEVEL=$(nproc) cmake --workflow --preset package >"$log" 2>&1; then
  cat "$log" >&2
  echo "package.sh: building the package failed (output above, also in $log)" >&2
  exit 1
fi
rm -f "$log"
ls build-package/vorlena_*.deb
