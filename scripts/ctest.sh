#!/usr/bin/env bash
# Runs ctest with a configure preset's tests on every core (further
# arguments passed on), then names each test it skipped with the reason the
# test gave as the last line of its output: ctest itself says only
# "Skipped", even with --output-on-failure.
#
#   scripts/ctest.sh default
set -euo pipefail
cd "$(dirname "$0")/.."
report=$(mktemp --tmpdir vorlena-ctest.XXXXXX.xml)
trap 'rm -f "$report"' EXIT
status=0
ctest --preset "$1" -j "$(nproc)" --output-junit "$report" "${@:2}" || status=$?
# JUnit as ctest writes it: <testcase name="..." ... status="notrun"> for a
# skipped test, then its output between <system-out> and </system-out>.
awk '
  function text(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
    gsub(/&amp;/, "\\&", s); return s
  }
  /<testcase / {
    match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7)
    skipped = $0 ~ /status="notrun"/; reason = "(no reason given)"; inside = 0
  }
  skipped && /<system-out>/ { inside = 1; sub(/.*<system-out>/, "") }
  skipped && inside {
    line = $0; closed = sub(/<\/system-out>.*/, "", line)
    if (line ~ /[^ \t]/) reason = line
    if (closed) inside = 0
  }
  skipped && /<\/testcase>/ { printf "skipped %s: %s\n", text(name), text(reason); skipped = 0 }
' "$report"
exit "$status"
