# shellcheck shell=bash
# Shared by the package tests: failing with a message, skipping without a tool,
# and a scratch directory that goes away with the test.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
  done
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The files (not directories) under a tree, relative and sorted.
files_under() { (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort); }

# The installed Linux tree under PREFIX: a stripped executable, a valid menu
# entry that starts it, a 32x32 icon, and nothing else.
check_linux_tree() {
  local prefix=$1 bindir=$2
  local expected
  expected=$(printf '%s\n' "${bindir#/}/sorami" share/applications/sorami.desktop \
    share/icons/hicolor/32x32/apps/sorami.png | LC_ALL=C sort)
  local actual
  actual=$(files_under "$prefix")
  [[ "$actual" == "$expected" ]] || fail "installed files differ:"$'\n'"$actual"$'\n'"expected:"$'\n'"$expected"
  local kind
  kind=$(file -b "$prefix/$bindir/sorami")
  [[ "$kind" == ELF*executable* ]] || fail "sorami is not an ELF executable: $kind"
  [[ "$kind" == *", stripped"* ]] || fail "sorami is not stripped: $kind"
  [[ -x "$prefix/$bindir/sorami" ]] || fail "sorami is not executable"

  local entry=$prefix/share/applications/sorami.desktop
  desktop-file-validate "$entry" || fail "the desktop entry does not validate"
  local key
  for key in Type=Application Exec=sorami Icon=sorami "Categories=AudioVideo;Audio;Mixer;"; do
    grep -qxF "$key" "$entry" || fail "the desktop entry lacks $key"
  done
  kind=$(file -b "$prefix/share/icons/hicolor/32x32/apps/sorami.png")
  [[ "$kind" == "PNG image data, 32 x 32,"* ]] || fail "the icon is not a 32x32 PNG: $kind"
}
