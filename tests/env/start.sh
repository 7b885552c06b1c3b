#!/usr/bin/env bash
# Starts a private sound server, X display and Wine prefix under one state
# directory and writes the variables that reach them to $STATE/env.sh.
# Usage: tests/env/start.sh STATE_DIR [pulse] [x] [wm] [wine]   (default: all four)
# wm: a window manager (openbox) on the display, as users have one.
set -euo pipefail
state=$(mkdir -p "$1" && cd "$1" && pwd)
shift
want="${*:-pulse x wm wine}"
here=$(cd "$(dirname "$0")" && pwd)
envfile="$state/env.sh"
: >"$envfile"
echo "# sourced by the tests: what tests/env/start.sh started" >>"$envfile"

if [[ " $want " == *" pulse "* ]]; then
  mkdir -p "$state/xdg" "$state/home"
  chmod 700 "$state/xdg"
  XDG_RUNTIME_DIR="$state/xdg" HOME="$state/home" pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
    --use-pid-file=yes -L "module-null-sink sink_name=speakers" -L module-native-protocol-unix \
    -L module-always-sink 2>"$state/pulse.log"
  for _ in $(seq 50); do
    [[ -S "$state/xdg/pulse/native" ]] && break
    sleep 0.1
  done
  cat "$state/xdg/pulse/pid" >"$state/pulse.pid"
  echo "export XDG_RUNTIME_DIR='$state/xdg'" >>"$envfile"
  echo "export PULSE_SERVER='unix:$state/xdg/pulse/native'" >>"$envfile"
fi

if [[ " $want " == *" x "* ]]; then
  # The server picks a free display number itself and writes it: two runs
  # starting at once cannot end up on one display.
  rm -f "$state/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ac 3>"$state/display" \
    >"$state/xvfb.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    [[ -s "$state/display" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  display=$(head -n 1 "$state/display" 2>/dev/null)
  [[ -n "$display" ]] || { echo "Xvfb did not start: see $state/xvfb.log" >&2; exit 1; }
  echo "$pid" >"$state/xvfb.pid"
  echo "export DISPLAY=':$display'" >>"$envfile"
fi

if [[ " $want " == *" wm "* ]]; then
  source "$envfile"
  mkdir -p "$state/wm-home"
  rm -f "$state/openbox.ready"
  # Its start-up command runs once it manages the screen: a window mapped
  # before that (the check window shows earlier) can stay unmapped for good.
  HOME="$state/wm-home" XDG_CONFIG_HOME="$state/wm-home/.config" openbox --sm-disable \
    --startup "touch $state/openbox.ready" >"$state/openbox.log" 2>&1 &
  echo $! >"$state/openbox.pid"
  for _ in $(seq 200); do
    [[ -e "$state/openbox.ready" ]] && break
    sleep 0.1
  done
fi

if [[ " $want " == *" wine "* ]]; then
  prefix="$state/wine"
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
  # Wine draws its own windows on the private display when there is one.
  source "$envfile"
  if [[ ! -f "$prefix/system.reg" ]]; then
    wineboot -i >"$state/wineboot.log" 2>&1 || true
    wineserver -w
    "$here/wine_fonts.sh"
  fi
  wineserver -p
  # Start the prefix's services now: started by the first test instead, they
  # inherit the test runner's output pipe and keep it open, and the run hangs.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  # wineserver -k in stop.sh ends this prefix's server.
  {
    echo "export WINEPREFIX='$prefix'"
    echo "export WINEDEBUG=-all"
    echo "export WINEDLLOVERRIDES='mscoree,mshtml='"
  } >>"$envfile"
fi
echo "$envfile"
