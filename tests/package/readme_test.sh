#!/usr/bin/env bash
# The README's install lines by hand are the install list's groups on each
# release, so that a package added to a group reaches the steps by hand too.
# Usage: readme_test.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=check.sh
source "$here/check.sh"
root=$(cd "$here/../.." && pwd)
# Both releases' lines, whichever this machine runs.
for release in bookworm trixie; do
  for groups in "build run" windows package; do
    # shellcheck disable=SC2086 # the groups are words
    line="sudo apt-get install --no-install-recommends $("$root/tests/env/install.sh" --list --release "$release" $groups)"
    # Not grep -q: stopping at the first match breaks sed's pipe, which pipefail counts.
    sed 's/^ *//' "$root/README.md" | grep -xF -- "$line" >/dev/null ||
      fail "README.md lacks the $release install line of the groups '$groups':"$'\n'"$line"
  done
done
echo "the README's install lines OK"
