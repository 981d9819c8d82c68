#!/usr/bin/env bash
# Installs the build into a scratch prefix and validates what a desktop sees:
# the launcher entry, the AppStream metadata and the icon.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/vorlena"
test -x "$prefix/bin/vorlena-ltas"
test -f "$prefix/share/icons/hicolor/scalable/apps/org.vorlena.Vorlena.svg"
desktop-file-validate "$prefix/share/applications/org.vorlena.Vorlena.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.vorlena.Vorlena.metainfo.xml"
echo "installed and valid"
