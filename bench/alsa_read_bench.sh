#!/usr/bin/env bash
# How much a ReadValue of the ALSA driver costs when nothing changed: reads per
# second, and the system calls per read (none of them a message to the sound
# server). Needs a sound server (source the env.sh of tests/env/start.sh) and a
# built linux preset. "capture" measures the input's recording level instead.
# Usage: bench/alsa_read_bench.sh [BUILD_DIR] [READS] [playback|capture]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/linux}" && pwd)
reads="${2:-100000}"
side="${3:-playback}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target alsa_read_bench >/dev/null ||
  { echo "could not build alsa_read_bench in $build: build the linux preset first" >&2; exit 1; }
cp "$build/bench/alsa_read_bench" "$work/bench"

echo "== plain run"
"$work/bench" "$reads" "$side"

if command -v strace >/dev/null; then
  traced=1000
  strace -f -o "$work/trace" "$work/bench" "$traced" "$side" >/dev/null
  echo "== system calls during $traced traced reads (all threads)"
  awk -v reads="$traced" '
    /sorami-bench-begin/ { on = 1; next }
    /sorami-bench-end/ { on = 0; next }
    on {
      line = $0
      sub(/^[0-9]+ +/, "", line)
      if (line ~ /^<\.\.\./) next
      name = line
      sub(/\(.*/, "", name)
      count[name]++
      total++
      if (name ~ /^(send|recv|sendmsg|recvmsg|sendto|recvfrom|writev|readv)$/) trips++
    }
    END {
      for (n in count) printf "  %-12s %d\n", n, count[n]
      printf "syscalls per read %.2f, socket messages per read %.2f\n", total / reads, trips / reads
    }' "$work/trace"
else
  echo "strace not installed: no system call count"
fi
