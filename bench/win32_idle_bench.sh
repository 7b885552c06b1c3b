#!/usr/bin/env bash
# What an idle sorami.exe costs under Wine: CPU time of the program and of the
# prefix's wineserver over one sampling window, against the same window with no
# widget running, and the wineserver requests the program makes per poll tick;
# then the same for the microphone widget (sorami.exe --microphone).
# Needs the display and prefix of tests/env/start.sh (source its env.sh), a
# built win32 preset, and strace for the request count.
# Usage: bench/win32_idle_bench.sh [SORAMI_EXE] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe="${1:-$root/build/win32/sorami.exe}"
seconds="${2:-60}"
if [[ -z "${DISPLAY:-}" || -z "${WINEPREFIX:-}" ]] || ! command -v wine >/dev/null; then
  echo "no display or Wine prefix: source the env.sh of tests/env/start.sh first"
  exit 0
fi
[[ -f "$exe" ]] || { echo "no $exe: build the win32 preset first"; exit 0; }
work=$(mktemp -d /tmp/sorami-idle-XXXXXX)
started=()
source_module=""
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  [[ -n "$source_module" ]] && pactl unload-module "$source_module" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$exe" "$work/sorami.exe"
hz=$(getconf CLK_TCK)

# utime + stime of one process, in clock ticks.
cpu_ticks() {
  local fields
  read -ra fields <"/proc/$1/stat"
  # Field 2 (the name) has no blanks for these processes; 14 and 15 are utime, stime.
  echo $((fields[13] + fields[14]))
}

# The wineserver that serves this prefix.
find_wineserver() {
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == *wineserver* ]] || continue
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" && {
      echo "$pid"
      return 0
    }
  done
  return 0
}

# The Windows process of our copy: the one running in the work directory.
find_program() {
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [[ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" == "$work" ]] || continue
    # Wine names the Windows process after its executable, not after the launcher.
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | head -n 1 | grep -qi "sorami\.exe$" && {
      echo "$pid"
      return 0
    }
  done
  return 0
}

# Starts the widget (its arguments: none, or --microphone) and waits until it
# has settled: 5 s, as a user leaves it.
start_widget() {
  (cd "$work" && exec wine sorami.exe "$@" >"$work/wine.log" 2>&1) &
  started+=("$!")
  sleep 5
  # The launcher may hand over to another loader process first; take the last.
  for _ in $(seq 100); do
    program=$(find_program)
    [[ -n "$program" ]] && return 0
    sleep 0.1
  done
  echo "sorami.exe did not start"
  exit 1
}

stop_widget() {
  kill "$program" 2>/dev/null || true
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  started=()
}

wine cmd /c exit </dev/null >/dev/null 2>&1 || true  # the prefix's server and services up
# The pointer to a corner: a widget under it shows its tip, which an idle one does not.
command -v xdotool >/dev/null && xdotool mousemove 0 0
server=$(find_wineserver)
[[ -n "$server" ]] || { echo "no wineserver for $WINEPREFIX"; exit 1; }
sleep 5  # the services the prefix just started settle

s0=$(cpu_ticks "$server")
sleep "$seconds"
s1=$(cpu_ticks "$server")
quiet=$((s1 - s0))

ms() { echo $(($1 * 1000 / hz)); }

# The idle CPU of one widget (its arguments as start_widget's) and of the server meanwhile.
measure_idle() {
  start_widget "$@"
  local p0 p1 s0 s1
  p0=$(cpu_ticks "$program") s0=$(cpu_ticks "$server")
  sleep "$seconds"
  p1=$(cpu_ticks "$program") s1=$(cpu_ticks "$server")
  stop_widget
  echo "idle CPU over ${seconds} s (ms): sorami.exe${*:+ $*} $(ms $((p1 - p0))), wineserver" \
    "$(ms $((s1 - s0))) (with no widget: $(ms "$quiet"))"
}

# Requests to wineserver: each is one write to the request pipe, the fd the
# program writes to most. Traced from the start (attaching to a running Wine
# process upsets it); the 10 s after the first 5 are 20 idle ticks.
count_requests() {
  rm -f "$work/trace"
  { (cd "$work" && exec timeout -s KILL 17 strace -f -tt -e trace=write,writev -o "$work/trace" \
    wine sorami.exe "$@" >/dev/null 2>&1) || true; } 2>/dev/null
  # The traced program outlives its killed tracer.
  program=$(find_program)
  [[ -n "$program" ]] && kill "$program" 2>/dev/null || true
  # Its end is seen before the next start, which would otherwise find it again.
  for _ in $(seq 50); do
    [[ -n "$program" && -e "/proc/$program" ]] || break
    sleep 0.1
  done
  requests_per_tick "sorami.exe${*:+ $*}" <"$work/trace"
}

requests_per_tick() {
  awk -v widget="$1" '
  function seconds(clock, parts) { split(clock, parts, ":"); return parts[1] * 3600 + parts[2] * 60 + parts[3] }
  NR == 1 { start = seconds($2) }
  {
    at = seconds($2) - start
    if (at < 5 || at >= 15 || $3 !~ /^writev?\(/) next
    fd = $3; sub(/^writev?\(/, "", fd); sub(/,.*/, "", fd)
    count[fd]++
  }
  END {
    for (fd in count) if (count[fd] > most) { most = count[fd]; pipe = fd }
    printf "wineserver requests per idle tick, %s: %.1f (writes to fd %s over 20 ticks)\n", widget, most / 20, pipe
  }'
}

measure_idle
# The microphone widget's input: a source that is no monitor of an output, made
# the default, when the sound server is one that pactl reaches.
if command -v pactl >/dev/null && source_module=$(pactl load-module module-null-source \
  source_name=bench-microphone 2>/dev/null); then
  pactl set-default-source bench-microphone
else
  source_module=""
  echo "no sound server for pactl: the microphone widget records from the default input as it is"
fi
measure_idle --microphone
if ! command -v strace >/dev/null; then
  echo "strace not installed: no request count"
  exit 0
fi
count_requests
count_requests --microphone
