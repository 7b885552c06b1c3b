#!/usr/bin/env bash
# Stops what tests/env/start.sh started under STATE_DIR, by process id only.
set -uo pipefail
state="$1"
[[ -d "$state" ]] || exit 0
if [[ -f "$state/env.sh" ]] && grep -q WINEPREFIX "$state/env.sh"; then
  (source "$state/env.sh" && wineserver -k) 2>/dev/null
fi
for name in openbox xvfb pulse; do
  pidfile="$state/$name.pid"
  if [[ -s "$pidfile" ]]; then
    kill "$(cat "$pidfile")" 2>/dev/null
    rm -f "$pidfile"
  fi
done
exit 0
