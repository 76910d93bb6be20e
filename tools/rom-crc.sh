#!/bin/sh
# Checks a cartridge image file and prints the CRC-32 that the build is configured with
# (TDB_ROM_CRC): that of the image's 3 MiB, with the 512-byte copier header of a
# 3,146,240-byte file skipped. Any other file gets a line saying why and status 1; only the
# CRC-32 goes to standard output, so  TDB_ROM_CRC=$(tools/rom-crc.sh FILE)  takes it.
# Needs only the base system (POSIX sh, coreutils, gzip).
# Usage: tools/rom-crc.sh FILE
set -u
me=rom-crc.sh
fail() {
  echo "$me: $*" >&2
  exit 1
}
[ $# -eq 1 ] || { echo "usage: tools/rom-crc.sh FILE" >&2; exit 2; }
file=$1
image=3145728
headered=3146240

if [ ! -e "$file" ]; then
  if [ -L "$file" ]; then fail "$file is a link to a file that does not exist"; fi
  # Not there, or behind a folder that cannot be entered: the system tells which.
  why=$(LC_ALL=C ls -d -- "$file" 2>&1 >/dev/null)
  case $why in
  "" | *": No such file or directory") fail "there is no file $file" ;;
  esac
  fail "$file cannot be reached: ${why##*: }"
fi
[ -d "$file" ] && fail "$file is a folder, not an image file"
[ -f "$file" ] || fail "$file is not a regular file"
# Opening and reading one byte tells an unreadable file before its size is asked.
why=$(head -c 1 -- "$file" 2>&1 >/dev/null) || fail "$file cannot be read: ${why#*: }"
size=$(wc -c <"$file") || fail "$file cannot be read"
size=$((size + 0))
if [ "$size" -ne "$image" ] && [ "$size" -ne "$headered" ]; then
  fail "$file has $size bytes: the image has 3,145,728 (or 3,146,240 with a copier header), so this is not it"
fi

# gzip's trailer is the CRC-32 and the length of what it read, each 4 bytes, lowest first. The
# length tells a read that broke off part way.
trailer=$(tail -c "$image" -- "$file" | gzip -c | tail -c 8 | od -An -v -tu1)
# shellcheck disable=SC2086
set -- $trailer
[ $# -eq 8 ] || fail "$file cannot be read"
[ $(($5 + $6 * 256 + $7 * 65536 + $8 * 16777216)) -eq "$image" ] || fail "$file cannot be read through"
printf '%02x%02x%02x%02x\n' "$4" "$3" "$2" "$1"
