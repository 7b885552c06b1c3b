#!/usr/bin/env bash
# Debian's own check of the package: lintian reports no error and no warning,
# and no note of missing hardening.
# Usage: lintian_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=check.sh
source "$here/check.sh"
need cpack dpkg-deb dpkg-shlibdeps file lintian
make_deb "$1"

# As root (as CI runs) lintian says it would rather not be: that line is no finding.
lintian --fail-on error,warning --display-info --pedantic "$deb" >"$scratch/lintian.log" 2>&1 ||
  { grep -v 'running with root privileges' "$scratch/lintian.log"; fail "lintian reports errors or warnings"; }
# Built with Debian's hardening flags: not even a pedantic note says otherwise.
if grep ': hardening-no-' "$scratch/lintian.log"; then
  fail "lintian finds the executable built without some hardening"
fi
echo "$(basename "$deb") OK for lintian"
