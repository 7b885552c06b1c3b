#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, if any
# are missing. Safe to run again and again; uses sudo when not root.
set -euo pipefail
packages=(
  cmake make g++ python3 pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest
  g++-mingw-w64-i686 gcc-mingw-w64-i686 binutils-mingw-w64-i686
  libasound2-dev libasound2-plugins libfltk1.3-dev fluid libx11-dev
  openbox i3-wm xsettingsd x11-xserver-utils
  pulseaudio pulseaudio-utils
  pipewire pipewire-pulse wireplumber dbus
  xvfb xdotool x11-apps x11-utils imagemagick libxfixes3
  fonts-ipafont-gothic
  wine wine64 wine32:i386 libasound2-plugins:i386
)
sudo=
[[ $(id -u) -eq 0 ]] || sudo=sudo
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
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
