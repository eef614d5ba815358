#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over every file of ours in a
# build tree's compile database, one file per core at a time.
# Usage: tools/run-tidy.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "run-tidy: no $build/compile_commands.json; configure and build that tree first:" >&2
  echo "  cmake -S . -B $build -G Ninja && cmake --build $build" >&2
  exit 2
fi
# Generated files (Qt's moc output) are left out; the build folders sit inside
# the source folder, so the pattern names our folders one by one.
run-clang-tidy -quiet -p "$build" -j "$(nproc)" \
  "^$PWD/(app|control|recording|playback|files|panel|script|platform|tool|main|tests|fuzz|bench)/"
