#!/usr/bin/env bash
# sorami.exe stays small and needs nothing the system does not have: at most
# 146 KiB, and every DLL it imports is one that Windows itself ships (no C++
# runtime, no threads library, nothing beside it in the .zip).
# Usage: win32_exe_test.sh EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=check.sh
source "$here/check.sh"
need i686-w64-mingw32-objdump
exe=${1:?the executable}
limit=$((146 * 1024))
size=$(stat -c %s "$exe")
((size <= limit)) || fail "sorami.exe is $size bytes, over its $limit"
# Windows' own DLLs, as of Vista, that a widget may reasonably import.
system="advapi32 comctl32 gdi32 imm32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi user32 uxtheme version winmm"
imports=$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: \(.*\)\.[dD][lL][lL]\s*$/\1/p' |
  tr '[:upper:]' '[:lower:]' | LC_ALL=C sort -u)
[[ -n "$imports" ]] || fail "no imports read from sorami.exe"
for dll in $imports; do
  [[ " $system " == *" $dll "* ]] || fail "sorami.exe imports $dll.dll, which Windows does not ship"
done
echo "sorami.exe: $size bytes, imports $(echo "$imports" | tr '\n' ' ')OK"
