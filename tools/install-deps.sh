#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need, and the
# packages named on its command line beside them (those of the window trial, say).
# Safe to run again: where every one is installed already it says so and ends there, needing
# neither root nor sudo. Otherwise it runs apt-get, with sudo when not already root. Where another
# package manager runs (an update, a second set-up), its locks are waited for up to 10 minutes in
# all, from the first wait.
set -euo pipefail
for name in "$@"; do
  [[ $name =~ ^[a-z0-9][a-z0-9+.-]+$ ]] ||
    { echo "install-deps: '$name' is no package's name (usage: install-deps.sh [PACKAGE...])" >&2; exit 2; }
done
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev
  libgtest-dev libgmock-dev
  libgtk-3-dev
  libimgui-dev
  libfuse3-dev fuse3
  xvfb xdotool openbox fluxbox
  "$@"
)
# Whether package $1 is installed, as dpkg's own record tells it (a package held at its version is;
# one removed with its settings kept, or half unpacked, is not).
installed() {
  dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -qxE '(install|hold) ok installed'
}
missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: every package is installed already"
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: installing packages needs root (not installed: ${missing[*]}): run this as root, or install sudo first (as root: apt-get install sudo)" >&2
    exit 1
  fi
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
wait_s=600
# apt waits itself for the package database's lock, as long as it is told: what is left of the
# whole wait. `apt-get update` takes the package lists' lock, which that wait does not cover: it is
# waited for here.
waited_from=""  # the start of the first wait: of the run of apt-get that met a held lock, or of the look that found one
now() { date +%s; }
lists=/var/lib/apt/lists/
eval "$(apt-config shell lists Dir::State::Lists/d)"
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
# Whether another process holds the lock file $1 (apt's locks are the system's record locks).
held() {
  local inode
  inode=$(stat -c %i "$1" 2>/dev/null) || return 1
  grep -qE "^[0-9]+: POSIX +ADVISORY +WRITE +[0-9]+ [0-9a-f]+:[0-9a-f]+:$inode " /proc/locks
}
# The lock another package manager held where apt-get failed on one: its errors name one of apt's
# lock files (in any language), and none of them is one it could not even open (a system error
# other than 11, EAGAIN: that one is a lock held by a process apt cannot name, or by one that let
# go between apt's two looks). Another update holds the lists' lock only half a second or so: by
# the time apt-get has failed it may be free.
lock_failed_on() {
  ! grep -E '^E: .* - open \([0-9]+: ' "$errors" | grep -qvE ' - open \(11: ' &&
    grep -m1 -oE '^E: .*/lock(-frontend)?([^[:alnum:]_/-]|$)' "$errors" | grep -oE '/[^ (]*/lock(-frontend)?'
}
# Runs apt-get with arguments $@, what it says shown as it comes; tried again while another package
# manager holds the lists' lock, or held the lock it failed on, up to $wait_s seconds from the first
# wait (of this run of the script).
apt_get() {
  local started lock=${lists}lock left=$wait_s
  while :; do
    started=$(now)
    [ -z "$waited_from" ] || left=$((waited_from + wait_s - started))
    if [ "$left" -le 0 ]; then
      :  # (the whole wait is over: $lock is the one last met)
    elif ! held "${lists}lock"; then
      if { $SUDO apt-get -o "DPkg::Lock::Timeout=$left" "$@" 2>&1 1>&3 3>&- | tee "$errors" >&2; } 3>&1; then
        return 0
      fi
      lock=$(lock_failed_on) || held "${lists}lock" || return 1  # it failed for another reason
      [ -n "$lock" ] || lock=${lists}lock
    else
      lock=${lists}lock
    fi
    if [ -z "$waited_from" ]; then
      waited_from=$started
      echo "install-deps: waiting for another package manager (it holds $lock)" >&2
    fi
    if [ $(($(now) - waited_from)) -ge "$wait_s" ]; then
      echo "install-deps: another package manager still holds $lock after $wait_s s" >&2
      return 1
    fi
    sleep 2
  done
}
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
