#!/usr/bin/env bash
# Runs ./test (or another command) in a fresh minimal Debian root, to prove
# that the README's commands work from a new machine with only git and sudo.
#
# Usage (as root): tests/env/fresh_root.sh [options]
#   --release NAME the Debian release to root: bookworm (12, the default) or trixie (13)
#   --rebuild      build the cached base root again (debootstrap)
#   --user         run as an unprivileged user with passwordless sudo
#   --cmd COMMAND  run COMMAND with bash in the project's clone instead of ./test
#   --check-setup  check, as that user, what ./run, ./run --windows and the tests'
#                  installs do to the machine (tests/env/setup_check.sh)
#   --copy FILE    copy FILE into the project's clone first (may be repeated)
#   --no-apt-cache download every package afresh (default: a shared download cache)
#   --keep         leave the copy in place afterwards (unmounted), to look into it
#
# The base root of each release is built once with debootstrap from the mirror
# that this machine's apt sources name and kept as a tarball under /var/tmp
# (another release than the machine's comes from the same mirrors). Each run
# unpacks a new copy, clones the committed project (HEAD) into it, runs the
# command with chroot, prints its exit code, and removes the copy again, also
# on failure or Ctrl-C. Exits with the command's exit code.
set -euo pipefail

suite=bookworm
rebuild=0 as_user=0 apt_cache=1 keep=0
command=./test
copies=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --release) suite="${2:?--release needs a name}"; shift ;;
    --rebuild) rebuild=1 ;;
    --user) as_user=1 ;;
    --cmd) command="${2:?--cmd needs a command}"; shift ;;
    --check-setup) as_user=1 command=tests/env/setup_check.sh ;;
    --copy) copies+=("$(realpath "${2:?--copy needs a file}")"); shift ;;
    --no-apt-cache) apt_cache=0 ;;
    --keep) keep=1 ;;
    -h | --help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "fresh_root.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done
[[ "$suite" =~ ^[a-z]+$ ]] || { echo "fresh_root.sh: '$suite' is no release name" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "fresh_root.sh: needs root (debootstrap, mount, chroot)" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here" rev-parse --show-toplevel)
head=$(git -C "$repo" rev-parse HEAD)
# ../shared lies beside the main checkout; worktrees share its git directory.
main_checkout=$(dirname "$(git -C "$repo" rev-parse --path-format=absolute --git-common-dir)")
shared=
for candidate in "$repo/../shared" "$main_checkout/../shared"; do
  if git -C "$candidate" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    shared=$(cd "$candidate" && pwd)
    break
  fi
done

# The Debian mirror and suites this machine's apt sources name, one
# "URI SUITE..." line each (one-line .list files and deb822 .sources files).
apt_sources() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$file" ]] || continue
    sed -E 's/#.*//; s/\[[^]]*\]//' "$file" | awk '$1 == "deb" { print $2, $3 }'
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$file" ]] || continue
    # Stanzas are separated by blank lines; keep the "deb" ones.
    awk 'function flush() { if (types ~ /(^| )deb( |$)/ && uris != "") print uris, suites;
                            types = uris = suites = "" }
         /^[ \t]*#/ { next }
         /^[ \t]*$/ { flush(); next }
         tolower($1) == "types:" { $1 = ""; types = $0 " " }
         tolower($1) == "uris:" { uris = $2 }
         tolower($1) == "suites:" { $1 = ""; suites = substr($0, 2) }
         END { flush() }' "$file"
  done
}
# The sources of the release, "URI SUITE" each: the machine's own where they
# name it, else the machine's release's with its name changed (trixie-security
# from the mirror of bookworm-security).
# shellcheck source=/dev/null
own_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
release_sources() {
  local from=$suite
  apt_sources | awk -v s="$suite" '{ for (i = 2; i <= NF; i++) if ($i == s) found = 1 }
                                   END { exit !found }' || from=$own_release
  [[ -n "$from" ]] || return 0
  apt_sources | awk -v f="$from" -v s="$suite" '{
      for (i = 2; i <= NF; i++)
        if ($i == f || index($i, f "-") == 1) print $1, s substr($i, length(f) + 1) }' | sort -u
}
mirror=$(release_sources | awk -v s="$suite" '$2 == s { print $1; exit }')
[[ -n "$mirror" ]] || { echo "fresh_root.sh: no apt source names '$suite' or this machine's release" >&2; exit 1; }
cache_dir=/var/tmp/sorami-fresh-root/$suite
base_tar=$cache_dir/minbase.tar.gz

build_base() {
  command -v debootstrap >/dev/null || {
    apt-get update -q && apt-get install -y -q --no-install-recommends debootstrap
  }
  mkdir -p "$cache_dir"
  local tmp
  tmp=$(mktemp -d "$cache_dir/build.XXXXXX")
  echo "Building the $suite base root from $mirror (once)..."
  if ! debootstrap --variant=minbase --include=ca-certificates,git,sudo "$suite" "$tmp/root" \
    "$mirror" >"$tmp/debootstrap.log" 2>&1; then
    tail -n 20 "$tmp/debootstrap.log" >&2
    rm -rf --one-file-system "$tmp"
    echo "fresh_root.sh: debootstrap failed" >&2
    return 1
  fi
  # The machine's other Debian suites (updates, security), as an installed system has them.
  release_sources | while read -r uri name; do echo "deb $uri $name main"; done \
    >"$tmp/root/etc/apt/sources.list"
  rm -rf "$tmp/root/var/cache/apt/archives/"*.deb "$tmp/root/var/lib/apt/lists/"*_Packages
  tar -C "$tmp/root" --numeric-owner -czf "$tmp/base.tar.gz" .
  mv "$tmp/base.tar.gz" "$base_tar"
  rm -rf --one-file-system "$tmp"
}

# One build at a time; runs only share the finished tarball.
mkdir -p "$cache_dir"
exec 9>"$cache_dir/lock"
flock 9
if [[ $rebuild -eq 1 || ! -f "$base_tar" ]]; then build_base; fi
flock -u 9

work=$(mktemp -d /var/tmp/sorami-fresh.XXXXXX)
root=$work/root
mounts=()

mounted_below() { awk -v r="$root" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo; }

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  # Whatever still runs inside the copy (a server the command left) goes first.
  local proc pids=()
  for proc in /proc/[0-9]*; do
    [[ "$(readlink "$proc/root" 2>/dev/null)" == "$root" ]] && pids+=("${proc#/proc/}")
  done
  if [[ ${#pids[@]} -gt 0 ]]; then
    kill "${pids[@]}" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "${pids[@]}" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "${pids[@]}" 2>/dev/null || true
  fi
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${mounts[i]}" 2>/dev/null || umount -R -l "${mounts[i]}" 2>/dev/null || true
  done
  if [[ -n "$(mounted_below)" ]]; then
    # Never delete through a mount into the machine's own /dev, /proc or /sys.
    echo "fresh_root.sh: still mounted, left $work in place:" >&2
    mounted_below >&2
  elif [[ $keep -eq 1 ]]; then
    echo "fresh_root.sh: kept $root"
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "Unpacking a fresh root in $root"
mkdir -p "$root"
tar -C "$root" --numeric-owner -xzf "$base_tar"

for dir in dev proc sys; do
  mount --rbind "/$dir" "$root/$dir"
  mount --make-rslave "$root/$dir"
  mounts+=("$root/$dir")
done
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/tmp"
mounts+=("$root/tmp")
# X servers also listen on abstract sockets, which a chroot shares with the
# machine: with the socket files shared too, test displays here and outside
# see each other's numbers as taken and never serve each other's clients.
[[ -d /tmp/.X11-unix ]] || install -d -m 1777 /tmp/.X11-unix
mkdir "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mounts+=("$root/tmp/.X11-unix")
if [[ $apt_cache -eq 1 ]]; then
  # Only downloaded .deb files are shared between runs; every install is fresh.
  mkdir -p "$cache_dir/apt-archives/partial"
  mount --bind "$cache_dir/apt-archives" "$root/var/cache/apt/archives"
  mounts+=("$root/var/cache/apt/archives")
fi
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# The chroot shares this machine's host name; an installed system resolves its own (sudo asks).
grep -qw "$(hostname)" "$root/etc/hosts" 2>/dev/null || echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"
# A booted system has the login manager's runtime directories; PipeWire's
# session manager watches them and quits without them.
mkdir -p "$root"/run/systemd/{seats,sessions,users,machines}

if [[ $as_user -eq 1 ]]; then
  chroot "$root" useradd --create-home --shell /bin/bash tester
  echo "tester ALL=(ALL) NOPASSWD:ALL" >"$root/etc/sudoers.d/tester"
  chmod 440 "$root/etc/sudoers.d/tester"
  home=/home/tester
else
  home=/root
fi
git clone -q "$repo" "$root$home/sorami"
git -C "$root$home/sorami" checkout -q --detach "$head"
if [[ -n "$shared" ]]; then git clone -q "$shared" "$root$home/shared"; fi
for file in "${copies[@]}"; do cp "$file" "$root$home/sorami/"; done
if [[ $as_user -eq 1 ]]; then chroot "$root" chown -R tester:tester "$home"; fi

echo "Running '$command' in $home/sorami ($(git -C "$repo" log -1 --format='%h %s' "$head"))"
run_env=(env -i HOME="$home" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  TERM="${TERM:-dumb}" SHELL=/bin/bash)
if [[ $as_user -eq 1 ]]; then
  chroot_args=(--userspec=tester:tester "$root" "${run_env[@]}" USER=tester LOGNAME=tester)
else
  chroot_args=("$root" "${run_env[@]}" USER=root LOGNAME=root)
fi
status=0
# In the background, so that a signal reaches the trap at once, not after the command.
chroot "${chroot_args[@]}" bash -c "cd ~/sorami && $command" </dev/null &
wait $! || status=$?
echo "fresh_root.sh: '$command' exited with $status"
exit "$status"
