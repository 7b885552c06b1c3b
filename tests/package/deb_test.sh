#!/usr/bin/env bash
# The Debian package holds exactly the installed tree under /usr, depends on
# the libraries the widget links and on a Japanese font, installs nothing under
# /etc (no autostart for every user), names the source packages of what is
# linked into it (Static-Built-Using) and their licences in its copyright, and
# its changelog names its version.
# Usage: deb_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=check.sh
source "$here/check.sh"
need cpack dpkg-deb dpkg-shlibdeps dpkg-architecture file desktop-file-validate readelf g++
build=$1

make_deb "$build"

[[ "$(dpkg-deb -f "$deb" Package)" == sorami ]] || fail "the package is not named sorami"
[[ -n "$(dpkg-deb -f "$deb" Maintainer)" ]] || fail "no Maintainer field"
[[ -n "$(dpkg-deb -f "$deb" Description)" ]] || fail "no Description field"
depends=$(dpkg-deb -f "$deb" Depends)
[[ ", $depends," == *", fonts-ipafont-gothic | fonts-japanese-gothic,"* ]] ||
  fail "Depends lacks the Japanese font: $depends"
# The sound server is reached through its own library, not ALSA's plugin.
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ "$recommends" != *libasound2-plugins* && "$recommends" != *pipewire-alsa* ]] ||
  fail "the package still recommends ALSA's route to the server: $recommends"
# No maintainer scripts: the menu and icon caches update through dpkg triggers.
# grep reads to the end: with -q, tar's SIGPIPE under pipefail would hide a match.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E '(pre|post)(inst|rm)$' >/dev/null &&
  fail "the package has maintainer scripts"

listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
# Beyond the installed tree, the package's answer to a lintian that predates a field.
expected=$({ linux_tree_files | sed 's|^|./usr/|'; echo ./usr/share/lintian/overrides/sorami; } |
  LC_ALL=C sort)
[[ "$listed" == "$expected" ]] || fail "the package holds other files:"$'\n'"$listed"
dpkg-deb -x "$deb" "$scratch/root"
check_linux_tree "$scratch/root/usr" bin share/lintian/overrides/sorami
# On each shared library the widget links, and on ALSA's, which it loads only
# without a server, by the name of the package that holds it here (Debian 13
# renamed some for 64-bit time: libasound2t64). FLTK is linked in, so it is
# not among them.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
needed=$(readelf -d "$scratch/root/usr/bin/sorami" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
grep -qx libpulse.so.0 <<<"$needed" || fail "the widget does not link libpulse: $needed"
for library in libasound.so.2 $needed; do
  holder=$(dpkg-query -S "/usr/lib/$multiarch/$library" 2>/dev/null ||
    dpkg-query -S "/lib/$multiarch/$library" 2>/dev/null) || fail "no package holds $library"
  holder=${holder%%:*}
  grep -Eq "(^|, )${holder//./\\.}( |,|\$)" <<<"$depends" ||
    fail "Depends lacks $holder, which holds $library: $depends"
done
# What is linked in is named by its source package and the version installed
# now: FLTK's archive and the C++ runtime's, as the compiler finds them.
static=$(dpkg-deb -f "$deb" Static-Built-Using)
for archive in /usr/lib/"$multiarch"/libfltk.a "$(g++ -print-file-name=libstdc++.a)" \
  "$(g++ -print-file-name=libgcc.a)"; do
  holder=$(dpkg-query -S "$(realpath "$archive")") || fail "no package holds $archive"
  source=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "${holder%%: *}")
  [[ ", $static," == *", $source,"* ]] ||
    fail "Static-Built-Using lacks $source, which $archive comes from: $static"
done
# And the copyright names their licences.
copyright=$(tr '\n' ' ' <"$scratch/root/usr/share/doc/sorami/copyright" | tr -s ' ')
for licence in "License: LGPL-2+ with FLTK exceptions" "GNU Library General Public License" \
  "License: GPL-3+ with GCC-exception-3.1" "GCC Runtime Library Exception"; do
  [[ "$copyright" == *"$licence"* ]] || fail "the copyright does not name $licence"
done
# A version bump without its changelog entry would ship the old entry as the new one's.
version=$(dpkg-deb -f "$deb" Version)
top=$(gzip -dc "$scratch/root/usr/share/doc/sorami/changelog.gz" | sed -n 1p)
[[ "$top" == "sorami ($version) "* ]] || fail "the changelog's latest entry is not $version: $top"
echo "$(basename "$deb") OK: Depends: $depends"
