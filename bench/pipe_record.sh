#!/usr/bin/env bash
# Compares the CPU time and peak memory of recording a 24000 Hz s16le pipe,
# sent at real-time pace, with sox converting the same input to u8 11025 Hz.
# Usage: bench/pipe_record.sh BUILD_DIR [SECONDS]
# The build needs -DHARKDECK_BENCH=ON; a RelWithDebInfo tree gives fair figures.
set -euo pipefail
build=${1:?build directory}
seconds=${2:-60}
feed="$build/bench/harkdeck_pipe_feed"
program="$build/harkdeck"
dir=$(mktemp -d /tmp/harkdeck-pipe-bench-XXXXXX)
trap 'rm -rf "$dir"' EXIT

sox -n -r 24000 -c 1 -b 16 -e signed -t raw "$dir/input.raw" synth "$seconds" sine 800 vol 0.3
rate=48000  # bytes a second

begin=$(date -u -d @$(( $(date +%s) + 1 )) '+%Y-%m-%d %H:%M:%S')
end=$(date -u -d @$(( $(date +%s) + seconds + 30 )) '+%Y-%m-%d %H:%M:%S')
printf 'begin: %s\nend: %s\nvoxoff:\narm:\n' "$begin" "$end" >"$dir/record.txt"
mkdir -p "$dir/home"

echo "== harkdeck --input-pcm - --pcm-rate 24000, ${seconds} s"
# The recording ends with the pipe; the program is then asked to end.
"$feed" "$dir/input.raw" "$rate" |
  HOME=$dir/home TZ=UTC /usr/bin/time -f 'cpu %U user %S sys, peak %M KiB' \
    timeout -s TERM $((seconds + 4)) \
    "$program" --console --input-pcm - --pcm-rate 24000 /script "$dir/record.txt" \
    >/dev/null 2>"$dir/harkdeck.err" || true
grep '^cpu' "$dir/harkdeck.err"
ls -l "$dir"/home/Documents/Harkdeck/*.wav | awk '{print "recorded", $5, "bytes"}'

echo "== sox to u8 11025 Hz, ${seconds} s"
"$feed" "$dir/input.raw" "$rate" |
  /usr/bin/time -f 'cpu %U user %S sys, peak %M KiB' \
    sox -t raw -r 24000 -e signed -b 16 -c 1 - -r 11025 -e unsigned -b 8 "$dir/sox.wav" 2>&1 |
  grep '^cpu'
