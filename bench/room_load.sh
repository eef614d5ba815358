#!/bin/sh
# Builds harkdeck-tool optimised and loads its listening room with LISTENERS
# streaming at once for SECONDS (20 for 60 by default), against
# python3 -m http.server over the same synthetic recordings in the same run.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARKDECK_BENCH=ON \
  -DHARKDECK_TESTS=OFF -DHARKDECK_GUI=OFF -DHARKDECK_PULSE=OFF >/dev/null
cmake --build build-bench -j2 --target harkdeck_room_load_bench harkdeck_room_bench
build-bench/bench/harkdeck_room_load_bench "$@"
