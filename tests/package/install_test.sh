#!/usr/bin/env bash
# `cmake --install` into a fresh prefix puts exactly the widget, its menu entry
# and its icon there. Usage: install_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=check.sh
source "$here/check.sh"
need cmake file desktop-file-validate
build=$1

cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" ||
  { cat "$scratch/install.log"; fail "cmake --install failed"; }
check_linux_tree "$scratch/prefix" bin
echo "installed tree OK"
