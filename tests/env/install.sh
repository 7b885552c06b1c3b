#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, if any
# are missing. Safe to run again and again; uses sudo when not root.
set -euo pipefail
packages=(
  cmake make ninja-build g++ python3 pkg-config                       # building
  clang libclang-rt-14-dev                                            # the fuzzers
  libgtest-dev libgmock-dev googletest                                # unit tests
  g++-mingw-w64-i686 gcc-mingw-w64-i686 binutils-mingw-w64-i686       # the Windows build
  libasound2-dev libasound2-plugins libpulse-dev libfltk1.3-dev fluid libx11-dev  # the Linux build
  openbox i3-wm                                                       # managed test displays
  xsettingsd x11-xserver-utils                                        # desktop settings, xrdb
  pulseaudio pulseaudio-utils                                         # a sound server
  pipewire pipewire-pulse wireplumber dbus                            # the other sound server
  xvfb xdotool x11-apps x11-utils imagemagick libxfixes3              # display, input, pixels
  fonts-ipafont-gothic                                                # the Japanese menu
  dpkg-dev desktop-file-utils file                                    # packages and their checks
  wine wine64 wine32:i386 libasound2-plugins:i386                     # the Windows program
)
sudo=
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install.sh: run as root, or install sudo" >&2; exit 1; }
  sudo=sudo
fi
missing=()
for package in "${packages[@]}"; do
  # A package of two architectures prints a status line for each.
  dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -qx "install ok installed" ||
    missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "Installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
# Through env: sudo drops the caller's environment.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
