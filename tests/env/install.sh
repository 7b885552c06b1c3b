#!/usr/bin/env bash
# Installs the Debian packages that the named groups need, if any are missing.
# Safe to run again and again; uses sudo when not root.
#
# Usage: tests/env/install.sh [--list [--release NAME]] [GROUP...]   (no group: every group)
#   build    building the Linux widget
#   run      running the Linux widget
#   windows  building the Windows program and running it under Wine (adds i386)
#   package  making the Debian package and the Windows .zip with cpack
#   test     the tests, beyond all of the above
#   --list   print the groups' packages on one line instead of installing them
#   --release NAME  with --list: for that Debian release (bookworm, trixie), not this one's
#
# ./run installs build and run, ./run --windows windows, ./test every group.
# A unit of the user session (a sound server's socket or service) that these
# installs enable and that was not enabled before is disabled again.
set -euo pipefail

# Each package with the groups that need it; "on:RELEASE" limits it to one release.
table='
cmake                       build windows
ninja-build                 build windows
python3                     build windows
g++                         build
pkg-config                  build
libasound2-dev              build
libpulse-dev                build
libfltk1.3-dev              build
fluid                       build on:bookworm
libx11-dev                  build
libxft-dev                  build
libxrender-dev              build
libxcursor-dev              build
libxfixes-dev               build
libxext-dev                 build
libxinerama-dev             build
libfontconfig-dev           build
fonts-ipafont-gothic        run windows
libasound2-plugins          test
g++-mingw-w64-i686          windows
gcc-mingw-w64-i686          windows
binutils-mingw-w64-i686     windows
wine                        windows
wine32:i386                 windows
dpkg-dev                    package
file                        package
libgtest-dev                test
libgmock-dev                test
googletest                  test
clang                       test
libclang-rt-dev             test
wine64                      test
libasound2-plugins:i386     test
openbox                     test
i3-wm                       test
sway                        test
xwayland                    test
grim                        test
xsettingsd                  test
x11-xserver-utils           test
pulseaudio                  test
pulseaudio-utils            test
pipewire                    test
pipewire-pulse              test
pipewire-bin                test
wireplumber                 test
dbus                        test
xvfb                        test
xdotool                     test
x11-apps                    test
x11-utils                   test
imagemagick                 test
libxfixes3                  test
desktop-file-utils          test
libglib2.0-bin              test
systemd                     test
lintian                     test
'
all_groups=(build run windows package test)

list=0
# shellcheck source=/dev/null
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [[ "${1:-}" == --list ]]; then
  list=1
  shift
  if [[ "${1:-}" == --release ]]; then
    release=${2:?--release needs a name}
    shift 2
  fi
fi
groups=("$@")
[[ ${#groups[@]} -gt 0 ]] || groups=("${all_groups[@]}")
for group in "${groups[@]}"; do
  [[ " ${all_groups[*]} " == *" $group "* ]] ||
    { echo "install.sh: unknown group '$group' (groups: ${all_groups[*]})" >&2; exit 2; }
done

packages=()
while read -r package member_of; do
  [[ -n "$package" ]] || continue
  # Bookworm's FLTK package file insists on /usr/bin/fluid even when told to skip it.
  if [[ " $member_of " == *" on:"* && " $member_of " != *" on:$release "* ]]; then continue; fi
  for group in "${groups[@]}"; do
    if [[ " $member_of " == *" $group "* ]]; then
      packages+=("$package")
      break
    fi
  done
done <<<"$table"
if [[ $list -eq 1 ]]; then
  echo "${packages[*]}"
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  # A package of two architectures prints a status line for each.
  # Not grep -q: a match before the end would break the pipe, which pipefail counts.
  dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -x "install ok installed" >/dev/null ||
    missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install.sh: run as root, or install sudo" >&2; exit 1; }
  sudo=sudo
fi

# The user units enabled for every user, one "LINK UNIT" line each: a link in a
# .wants or .requires folder carries the unit's name, an alias points at it.
user_unit_links() {
  local link target
  find /etc/systemd/user -type l 2>/dev/null | LC_ALL=C sort | while read -r link; do
    target=$(readlink "$link")
    [[ "$target" == /dev/null ]] && continue # masked, not enabled
    case "$(basename "$(dirname "$link")")" in
      *.wants | *.requires | *.upholds) echo "$link $(basename "$link")" ;;
      *) echo "$link $(basename "$target")" ;;
    esac
  done
}

# Debian's sound-server packages enable their units for every user when
# installed; two servers then race for one socket at the next login. The tests
# start their servers privately, so the session keeps the set-up it had.
units_before=$(user_unit_links)
restore_user_units() {
  local new_links=() new_units=() link unit
  while read -r link unit; do
    [[ -n "$link" ]] || continue
    awk -v u="$unit" '$2 == u { found = 1 } END { exit !found }' <<<"$units_before" &&
      continue # enabled before: left alone
    new_links+=("$link")
    [[ " ${new_units[*]} " == *" $unit "* ]] || new_units+=("$unit")
  done < <(LC_ALL=C comm -13 <(echo "$units_before") <(user_unit_links))
  [[ ${#new_links[@]} -gt 0 ]] || return 0
  echo "install.sh: disabling the user units that these installs enabled: ${new_units[*]}"
  # systemctl needs no running systemd for this; without it, the links go by hand.
  if command -v systemctl >/dev/null; then
    $sudo systemctl --global --quiet disable "${new_units[@]}"
  else
    $sudo rm -f "${new_links[@]}"
  fi
}
trap restore_user_units EXIT

echo "Installing: ${missing[*]}"
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -x i386 >/dev/null; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
# Through env: sudo drops the caller's environment.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
