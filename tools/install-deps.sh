#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Safe to run again; uses sudo only when not already root. Where another package manager runs
# (an update, a second set-up), its locks are waited for up to 10 minutes.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: installing packages needs root: run this as root, or install sudo first (as root: apt-get install sudo)" >&2
    exit 1
  fi
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
wait_s=600
# apt waits itself for the package database's lock; `apt-get update` takes the package lists'
# lock, which that wait does not cover: it is waited for here, as long.
apt_wait=(-o "DPkg::Lock::Timeout=$wait_s")
lists=/var/lib/apt/lists/
eval "$(apt-config shell lists Dir::State::Lists/d)"
# Whether another process holds the lock file $1 (apt's locks are the system's record locks).
held() {
  local inode
  inode=$(stat -c %i "$1" 2>/dev/null) || return 1
  grep -qE "^[0-9]+: POSIX +ADVISORY +WRITE +[0-9]+ [0-9a-f]+:[0-9a-f]+:$inode " /proc/locks
}
for ((waited = 0; ; waited += 2)); do
  if ! held "${lists}lock"; then
    if $SUDO apt-get "${apt_wait[@]}" update; then break; fi
    held "${lists}lock" || exit 1  # it failed for another reason
  fi
  if [ "$waited" -ge "$wait_s" ]; then
    echo "install-deps: another package manager still holds ${lists}lock after $wait_s s" >&2
    exit 1
  fi
  if [ "$waited" -eq 0 ]; then echo "install-deps: waiting for another package manager (it holds ${lists}lock)" >&2; fi
  sleep 2
done
$SUDO apt-get "${apt_wait[@]}" install -y --no-install-recommends \
  build-essential cmake pkg-config \
  libsdl2-dev libx11-dev \
  libgtest-dev libgmock-dev \
  libgtk-3-dev \
  libimgui-dev \
  libfuse3-dev fuse3 \
  xvfb xdotool openbox fluxbox
