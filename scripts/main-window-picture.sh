#!/usr/bin/env bash
# Makes docs/main-window.png, the README's picture of the main window, from
# the program built in build/ (scripts/test.sh or scripts/build.sh first):
# the real window on a private X server, a voice in a private PulseAudio's
# microphone, a recording opened and a template taken with "Hit".
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset default --target main_window_picture -j 8 >/dev/null
QT_QPA_PLATFORM=offscreen build/app/tests/main_window_picture docs/main-window.png
echo "docs/main-window.png"
