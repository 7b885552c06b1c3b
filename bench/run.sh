#!/usr/bin/env bash
# Builds the native preset and prints the benchmark figures, with the size of
# the executables as a measure of "small".
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset linux >/dev/null
cmake --build --preset linux --target core_bench >/dev/null
echo "== core"
build/linux/bench/core_bench
for exe in build/linux/sorami build/win32/sorami.exe; do
  [[ -f "$exe" ]] && printf '%-28s %8d bytes\n' "$exe" "$(stat -c %s "$exe")"
done
for script in bench/*_bench.sh; do
  [[ -f "$script" ]] && { echo "== $(basename "$script")"; "$script"; }
done
exit 0
