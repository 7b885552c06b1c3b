# shellcheck shell=bash
# Shared by the package tests: failing with a message, skipping without a tool
# (failing where SORAMI_E2E_REQUIRED says the tools are there, as in ./test), a
# scratch directory that goes away with the test, and building the Debian package.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    [[ -n "${SORAMI_E2E_REQUIRED:-}" ]] && fail "$tool is not installed"
    echo "SKIP: $tool is not installed" >&2
    exit 77
  done
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Builds the Debian package of BUILD_DIR into the scratch directory; sets $deb.
# A directory of its own, so that a parallel run never shares CPack's staging tree.
make_deb() {
  cpack --config "$1/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; }
  local debs=("$scratch"/out/sorami_*.deb)
  [[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected one sorami_*.deb, found: ${debs[*]}"
  # shellcheck disable=SC2034 # read by the test that sources this file
  deb=${debs[0]}
}

# The files (not directories) under a tree, relative and sorted.
files_under() { (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort); }

# What the Linux install holds under its prefix, relative and sorted.
linux_tree_files() {
  printf '%s\n' bin/sorami share/applications/sorami.desktop share/applications/sorami-microphone.desktop \
    share/icons/hicolor/32x32/apps/sorami.png \
    share/man/man1/sorami.1.gz share/doc/sorami/copyright share/doc/sorami/changelog.gz | LC_ALL=C sort
}

# The installed Linux tree under PREFIX: a stripped executable, a valid menu
# entry that starts it, a 32x32 icon, its manual page, copyright and changelog,
# and nothing else but the files named after BINDIR.
check_linux_tree() {
  local prefix=$1 bindir=$2
  shift 2  # the rest: more files that this tree holds
  local expected
  expected=$({ linux_tree_files | sed "s|^bin/|${bindir#/}/|"; printf '%s\n' "$@"; } |
    sed '/^$/d' | LC_ALL=C sort)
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
  # The microphone's entry of its own starts the same executable as the microphone's widget.
  entry=$prefix/share/applications/sorami-microphone.desktop
  desktop-file-validate "$entry" || fail "the microphone's desktop entry does not validate"
  for key in Type=Application "Exec=sorami --microphone" Icon=sorami "Name=Sorami Microphone"; do
    grep -qxF "$key" "$entry" || fail "the microphone's desktop entry lacks $key"
  done
  kind=$(file -b "$prefix/share/icons/hicolor/32x32/apps/sorami.png")
  [[ "$kind" == "PNG image data, 32 x 32,"* ]] || fail "the icon is not a 32x32 PNG: $kind"

  local page
  page=$(gzip -dc "$prefix/share/man/man1/sorami.1.gz") || fail "the manual page is not gzip data"
  grep -q '^sorami \\- ' <<<"$page" || fail "the manual page names no 'sorami \\- ...'"
}
