#!/usr/bin/env bash
# The Windows .zip holds sorami.exe and a short note with Windows line ends,
# in one folder, and nothing else of the build. Usage: zip_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=check.sh
source "$here/check.sh"
need cpack python3
build=$1

cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack -G ZIP failed"; }
zips=("$scratch"/out/sorami-*-win32.zip)
[[ ${#zips[@]} -eq 1 && -f "${zips[0]}" ]] || fail "expected one sorami-*-win32.zip, found: ${zips[*]}"
zip=${zips[0]}
folder=$(basename "$zip" .zip)

entries=$(python3 -c 'import sys, zipfile
for name in zipfile.ZipFile(sys.argv[1]).namelist():
    if not name.endswith("/"): print(name)' "$zip" | LC_ALL=C sort)
[[ "$entries" == "$folder/README.txt"$'\n'"$folder/sorami.exe" ]] ||
  fail "the zip holds other files:"$'\n'"$entries"

python3 -m zipfile -e "$zip" "$scratch/unpacked"
# From the headers themselves: a PE32 image for the i386, of the GUI subsystem.
python3 - "$scratch/unpacked/$folder/sorami.exe" <<'PY' || fail "sorami.exe is not a 32-bit Windows GUI program"
import struct, sys
image = open(sys.argv[1], "rb").read()
assert image[:2] == b"MZ", "no MZ header"
pe = struct.unpack_from("<I", image, 0x3C)[0]
assert image[pe:pe + 4] == b"PE\0\0", "no PE signature"
machine = struct.unpack_from("<H", image, pe + 4)[0]
magic, = struct.unpack_from("<H", image, pe + 24)
subsystem, = struct.unpack_from("<H", image, pe + 24 + 68)
assert machine == 0x14C, f"machine 0x{machine:x}, not the i386"
assert magic == 0x10B, f"optional header 0x{magic:x}, not PE32"
assert subsystem == 2, f"subsystem {subsystem}, not the GUI"
PY
note="$scratch/unpacked/$folder/README.txt"
python3 - "$note" <<'PY' || fail "README.txt must be ASCII with CRLF line ends throughout"
import sys
text = open(sys.argv[1], "rb").read()
text.decode("ascii")
assert text.endswith(b"\r\n") and text.count(b"\n") == text.count(b"\r\n") > 0
PY
grep -q "sorami.ini" "$note" || fail "README.txt does not say where the settings go"
echo "$(basename "$zip") OK"
