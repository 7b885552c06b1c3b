#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset, clang) into build/fuzz, runs the settings
# file's once over the inputs too large to commit, then fuzzes each for a bounded time from the
# committed seeds. Exits non-zero when a target fails a property, crashes or
# trips a sanitizer; the input that did it is left in build/fuzz/artifacts/.
# Usage: tests/fuzz/run.sh [SECONDS_PER_TARGET]   (default 30)
set -euo pipefail
seconds="${1:-30}"
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/fuzz"
seeds="$root/tests/fuzz/seeds"  # one directory per target
targets=(profile_text_fuzz settings_load_fuzz desktop_settings_fuzz device_name_fuzz login_entry_fuzz)
# The words each target's mutations insert; the settings file's targets also
# read the large inputs.
declare -A dict=(
  [profile_text_fuzz]=settings.dict
  [settings_load_fuzz]=settings.dict
  [desktop_settings_fuzz]=desktop_settings.dict
  [device_name_fuzz]=device_name.dict
  [login_entry_fuzz]=login_entry.dict
)
mkdir -p "$build"

# A tree of the former stand-alone fuzz project is made afresh.
if [[ -f "$build/CMakeCache.txt" ]] && ! grep -qx "SORAMI_FUZZ:BOOL=ON" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
(cd "$root" && cmake --preset fuzz -DSORAMI_WERROR=ON) >"$build-configure.log" 2>&1 ||
  { tail -n 20 "$build-configure.log"; exit 1; }
(cd "$root" && cmake --build --preset fuzz) >"$build-build.log" 2>&1 ||
  { tail -n 40 "$build-build.log"; exit 1; }

python3 "$root/tests/fuzz/large_inputs.py" "$build/large"
mkdir -p "$build/artifacts"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Each target in its own job, side by side; its report goes to $build/TARGET.report.
fuzz_target() {
  local target=$1
  if [[ ${dict[$target]} == settings.dict ]]; then
    echo "--- $target: the large inputs"
    if ! "$build/tests/fuzz/$target" -rss_limit_mb=4096 -artifact_prefix="$build/artifacts/$target-" \
      "$build"/large/*.ini >"$build/$target-large.log" 2>&1; then
      tail -n 30 "$build/$target-large.log"
      return 1
    fi
  fi
  echo "--- $target: ${seconds}s from the seeds"
  # The first directory gathers what the run finds; the seeds stay as committed.
  mkdir -p "$build/corpus/$target"
  if "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -max_len=4096 -dict="$root/tests/fuzz/${dict[$target]}" -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    "$build/corpus/$target" "$seeds/$target" >"$build/$target.log" 2>&1; then
    grep -E "^(stat::number_of_executed_units|Done)" "$build/$target.log" || true
  else
    tail -n 40 "$build/$target.log"
    return 1
  fi
}
declare -A job
for target in "${targets[@]}"; do
  fuzz_target "$target" >"$build/$target.report" 2>&1 &
  job[$target]=$!
done
failed=()
for target in "${targets[@]}"; do
  wait "${job[$target]}" || failed+=("$target")
  cat "$build/$target.report"
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "FUZZ FAILED: ${failed[*]} (inputs in $build/artifacts/)"
  exit 1
fi
echo "Fuzzing found nothing."
