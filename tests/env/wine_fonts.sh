#!/usr/bin/env bash
# Links Wine's UI fonts to an installed Japanese font, so that menu captions and
# message texts in Japanese draw as text rather than empty boxes.
set -euo pipefail
font="ipag.ttf,IPAGothic"
reg=$(mktemp --suffix=.reg)
{
  printf 'REGEDIT4\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
  for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "MS UI Gothic" "Microsoft Sans Serif" \
    "Segoe UI" "Arial" "Times New Roman" "Lucida Sans Unicode"; do
    printf '"%s"=hex(7):' "$face"
    printf '%s\0\0' "$font" | od -An -tx1 -v | tr -s ' \n' ',' | sed 's/^,//; s/,$//'
    printf '\r\n'
  done
  printf '\r\n'
} >"$reg"
wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
wineserver -w
rm -f "$reg"
