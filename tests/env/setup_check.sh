#!/usr/bin/env bash
# What set-up does to a new machine, checked in a fresh root (run by
# `tests/env/fresh_root.sh --check-setup`, never on a machine of one's own):
#  1. ./run installs what the Linux widget needs and builds it: no sound server,
#     window manager, Wine or test tool, and no service changed;
#  2. ./run --windows adds the cross compiler and Wine, and nothing of the tests;
#  3. with PulseAudio installed and enabled first, the tests' installs (the other
#     sound server among them) leave the session's user units as they were.
# Prints what each step installed. Usage: tests/env/setup_check.sh
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

installed() { dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 == "ii" { print $2 }' | LC_ALL=C sort; }
# Every enabled unit of the system and the session, and what a desktop session
# starts by itself: what "changes no service" looks at.
services() { find /etc/systemd /etc/xdg/autostart 2>/dev/null | LC_ALL=C sort; }
user_units() { find /etc/systemd/user -type l 2>/dev/null | LC_ALL=C sort; }

# A step: the command, then what it added; the new packages land in $added.
step() {
  local name=$1
  shift
  local before_packages before_services
  before_packages=$(installed)
  before_services=$(services)
  echo "=== $name: $*"
  "$@" >"/tmp/setup-check-$name.log" 2>&1
  status=$?
  added=$(LC_ALL=C comm -13 <(echo "$before_packages") <(installed))
  added_services=$(LC_ALL=C comm -13 <(echo "$before_services") <(services))
  echo "$name installed $(grep -c . <<<"$added") packages (exit $status)"
}
# Packages of $added that match an extended regex of whole names.
added_matching() { grep -E "^($1)(:[a-z0-9]+)?\$" <<<"$added" | tr '\n' ' '; }

sound_servers='pulseaudio|pipewire|pipewire-bin|pipewire-pulse|wireplumber|jackd2?'
window_managers='openbox|i3-wm|i3|sway|x-window-manager'
test_tools='xvfb|xwayland|grim|xdotool|imagemagick|googletest|libgtest-dev|libgmock-dev|clang|lintian|x11-apps|xsettingsd|dbus'
wine_packages='wine|wine32|wine64|libwine'

step run ./run
[[ -x build/linux/sorami ]] || { tail -n 20 /tmp/setup-check-run.log; fail "./run did not build build/linux/sorami"; }
grep -q "there is no display" /tmp/setup-check-run.log || fail "./run without a display did not say so"
bad=$(added_matching "$sound_servers|$window_managers|$test_tools|$wine_packages")
[[ -z "$bad" ]] || fail "./run installed $bad"
grep -q ':i386$' <<<"$added" && fail "./run installed i386 packages"
[[ -z "$added_services" ]] || fail "./run changed services: $added_services"

step windows ./run --windows
[[ -f build/win32/sorami.exe ]] || { tail -n 20 /tmp/setup-check-windows.log; fail "./run --windows did not build build/win32/sorami.exe"; }
[[ -n "$(added_matching 'wine32')" ]] || fail "./run --windows did not install wine32"
bad=$(added_matching "$sound_servers|$window_managers|$test_tools")
[[ -z "$bad" ]] || fail "./run --windows installed $bad"

# A desktop with systemd and one sound server, enabled for every user as Debian does it.
step pulseaudio sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  systemd pulseaudio
units_before=$(user_units)
grep -q 'pulseaudio.socket$' <<<"$units_before" || fail "installing pulseaudio enabled no pulseaudio.socket"
echo "enabled before the tests' installs: $(tr '\n' ' ' <<<"$units_before")"
step test tests/env/install.sh
[[ $status -eq 0 ]] || { tail -n 20 /tmp/setup-check-test.log; fail "the tests' installs failed"; }
[[ -n "$(added_matching 'pipewire-pulse')" ]] || fail "the tests' installs did not install pipewire-pulse"
grep 'install.sh: disabling' /tmp/setup-check-test.log
units_after=$(user_units)
[[ "$units_after" == "$units_before" ]] ||
  fail "the enabled user units changed:"$'\n'"$(diff <(echo "$units_before") <(echo "$units_after"))"
if command -v systemctl >/dev/null; then
  for unit in pulseaudio.service pulseaudio.socket pipewire.socket pipewire-pulse.socket; do
    echo "$unit: $(systemctl --global is-enabled "$unit" 2>&1)"
  done
fi

if [[ $failures -gt 0 ]]; then
  echo "setup check: $failures failure(s)"
  exit 1
fi
echo "setup check passed"
