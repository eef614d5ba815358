#!/bin/sh
# Builds the listening room's bench optimised and runs it over synthetic
# recordings (sparse files under /tmp, removed afterwards): DAYS of 24-hour
# recordings, 30 by default.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARKDECK_BENCH=ON \
  -DHARKDECK_TESTS=OFF -DHARKDECK_GUI=OFF -DHARKDECK_PULSE=OFF >/dev/null
cmake --build build-bench -j2 --target harkdeck_room_bench
build-bench/bench/harkdeck_room_bench "$@"
