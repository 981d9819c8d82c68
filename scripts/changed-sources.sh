#!/usr/bin/env bash
# Prints the first file the program is built from (a source, a resource or a
# build file) that is newer than the file given, and nothing when there is
# none; looks in the checkout it is run from (or in the folder given second).
# Folders, documentation, packaging and the build folders never count: a
# folder is newer whenever anything beside its files is added or removed,
# as scripts/package.sh does.
#
#   scripts/changed-sources.sh build/app/vorlena [checkout]
set -euo pipefail
reference=$(realpath "$1")
cd "${2:-$(dirname "$0")/..}"
find . \( -path ./.git -o -path './build*' -o -path ./docs -o -path ./packaging \) -prune -o -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name 'CMakeLists.txt' -o -name '*.cmake' -o -name 'CMakePresets.json' \
     -o -path '*/resources/*' -o -name '*.svg' \) -newer "$reference" -print -quit
