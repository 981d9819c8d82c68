#!/usr/bin/env bash
# Installs the build into a scratch prefix and validates what a desktop sees:
# the launcher entry, the AppStream metadata, the icon and the manual pages.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/vorlena"
test -x "$prefix/bin/vorlena-ltas"
test -f "$prefix/share/icons/hicolor/scalable/apps/org.vorlena.Vorlena.svg"
test -f "$prefix/share/man/man1/vorlena.1.gz"
test -f "$prefix/share/man/man1/vorlena-ltas.1.gz"
desktop-file-validate "$prefix/share/applications/org.vorlena.Vorlena.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.vorlena.Vorlena.metainfo.xml"
echo "installed and valid"
