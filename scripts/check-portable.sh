#!/usr/bin/env bash
# Fails when C++ sources outside the system-specific folders use a compiler
# extension that -pedantic-errors does not catch: vector types, 128-bit
# integers, builtins, attributes, compiler pragmas, typeof, inline assembly.
# Code for one system, back end or compiler belongs in one of those folders
# (the sound back ends, the desktop and system glue), behind a portable
# default.
set -euo pipefail
cd "$(dirname "$0")/.."
system_specific='^(sound/pulse|sound/qt|desktop)/'
extensions='__attribute__|vector_size|ext_vector_type|__u?int128|__builtin_|__extension__'
extensions+='|#[[:space:]]*pragma[[:space:]]+(GCC|clang)|\b(__)?typeof(__)?\b|\b(__)?asm(__)?\b'
extensions+='|__declspec|__restrict|__label__'
mapfile -t sources < <(git ls-files '*.cpp' '*.cc' '*.h' '*.hpp' | grep -Ev "$system_specific")
if grep -nE "$extensions" "${sources[@]}"; then
  echo "check-portable: compiler extensions outside sound/pulse/, sound/qt/, desktop/ (listed above)" >&2
  exit 1
fi
echo "check-portable: ${#sources[@]} files outside sound/pulse/, sound/qt/, desktop/ use standard C++ only"
