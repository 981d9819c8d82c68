#!/usr/bin/env bash
# scripts/changed-sources.sh on a scratch checkout: what run.sh rebuilds for.
# A program file is made, then each kind of file is touched after it; only
# sources, resources and build files may be reported.
set -euo pipefail
check=$(realpath "$(dirname "$0")/../changed-sources.sh")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
mkdir -p app/resources data docs packaging build/app build-package scripts .git
for f in app/main.cpp app/MainWindow.h app/CMakeLists.txt CMakeLists.txt CMakePresets.json cmake/x.cmake \
         app/resources/hit.xpm data/org.vorlena.Vorlena.svg README.md docs/main-window.png \
         packaging/vorlena.1.in scripts/run.sh build-package/vorlena.deb .git/index; do
  mkdir -p "$(dirname "$f")"
  touch -d '2020-01-01' "$f"
done
touch -d '2020-01-02' build/app/vorlena
program=build/app/vorlena
failed=0
expect() {  # what-to-touch expected-output
  touch -d '2020-01-01' $(find . -type f ! -path "./$program")
  find . -type d -exec touch -d '2020-01-01' {} +
  [ -z "$1" ] || touch -d '2020-01-03' "$1"
  local got
  got=$("$check" "$program" "$tree")
  if [ "$got" != "$2" ]; then
    echo "FAIL: after touching '${1:-nothing}' expected '${2:-nothing}', got '${got:-nothing}'" >&2
    failed=1
  fi
}
# Newer than the program: a folder (package.sh made a build folder beside
# the sources), the README, a picture, a manual page, a script, git's files.
expect "" ""
expect . ""
expect README.md ""
expect docs/main-window.png ""
expect packaging/vorlena.1.in ""
expect scripts/run.sh ""
expect build-package/vorlena.deb ""
expect .git/index ""
# What the program is built from.
for f in app/main.cpp app/MainWindow.h app/CMakeLists.txt CMakeLists.txt CMakePresets.json cmake/x.cmake \
         app/resources/hit.xpm data/org.vorlena.Vorlena.svg; do
  expect "$f" "./$f"
done
[ "$failed" -eq 0 ] && echo "changed-sources: only sources, resources and build files count"
exit "$failed"
