#!/usr/bin/env bash
# Builds Harkdeck twice (plain and with AddressSanitizer + UBSan) and runs every test in both, two
# at a time (the browser suite by itself, in the plain tree only), makes, installs and removes the
# Debian package of the plain build, then runs the unit, system and end-to-end suites once more
# under ThreadSanitizer, then fuzzes.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
for config in release asan; do
  dir="build-$config"
  extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARKDECK_WERROR=ON)
  [ "$config" = asan ] && extra+=(-DHARKDECK_SANITIZE=ON)
  cmake -S . -B "$dir" -G Ninja "${extra[@]}" > /dev/null
  cmake --build "$dir"
  # Each test keeps to folders and a sound server of its own, and most of
  # them wait on real time, so two run at once. The browser suite alone runs
  # by itself; the page runs in an uninstrumented browser, so once, in the
  # plain tree, is enough.
  (cd "$dir" && ctest --output-on-failure --timeout 300 -j2 -LE browser)
  if [ "$config" = release ]; then
    (cd "$dir" && ctest --output-on-failure --timeout 300 -L browser)
    # The Debian package, installed and removed again; not of a sanitized tree.
    tools/check-package.sh "$dir"
  fi
done

# The sound server's thread and the simulated card's pacing thread both touch
# the recorder's data. Qt is not instrumented, so the window and its tests are
# left out; reports inside libpulse alone are suppressed (tools/tsan.supp).
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARKDECK_WERROR=ON \
  -DHARKDECK_TSAN=ON -DHARKDECK_GUI=OFF > /dev/null
cmake --build build-tsan --target harkdeck_unit_tests harkdeck_system_tests harkdeck_e2e_tests
(cd build-tsan &&
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/../tools/tsan.supp" \
    ctest --output-on-failure --timeout 300 -j2 -L 'unit|system|e2e')

# Every reader of outside input, fuzzed for a bounded time.
tools/run-fuzz.sh 12
