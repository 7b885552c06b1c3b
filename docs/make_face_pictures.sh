#!/bin/sh
# Draws docs/faces/*.png: both widgets in each of their states (the output
# sound on and muted; the microphone sound on, muted, on air, muted and on
# air) at 1x, 2x and 3x, from the same composition the windows show.
#
# Usage: docs/make_face_pictures.sh [BUILD_DIR]   (default: build/linux)
# Needs the linux preset configured with tests, and ImageMagick's convert.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/linux}
out=$root/docs/faces
command -v convert >/dev/null || { echo "make_face_pictures: needs ImageMagick's convert" >&2; exit 1; }
cmake --build "$build" --target sorami_face_pictures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/shell/sorami_face_pictures" "$work" >"$work/list"
mkdir -p "$out"
while read -r name; do
  png=$out/${name%.ppm}.png
  # No dates in the file: the same faces give the same bytes.
  convert "$work/$name" -strip -define png:exclude-chunks=date,time "png:$png.tmp"
  mv "$png.tmp" "$png"
  echo "wrote docs/faces/${name%.ppm}.png"
done <"$work/list"
