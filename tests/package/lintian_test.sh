#!/usr/bin/env bash
# Debian's own check of the package: lintian reports no error and no warning.
# Usage: lintian_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=check.sh
source "$here/check.sh"
need cpack dpkg-deb dpkg-shlibdeps file lintian
make_deb "$1"

# As root (as CI runs) lintian says it would rather not be: that line is no finding.
lintian --fail-on error,warning --info "$deb" >"$scratch/lintian.log" 2>&1 ||
  { grep -v 'running with root privileges' "$scratch/lintian.log"; fail "lintian reports errors or warnings"; }
echo "$(basename "$deb") OK for lintian"
