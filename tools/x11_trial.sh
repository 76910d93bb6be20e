#!/usr/bin/env bash
# The game window tried in a real X server (Xvfb), as a new user meets it: on 1366x768 and
# 1280x1024 screens, without a window manager and with one (openbox, keeping 32 pixels at the
# top for a panel):
#   - the window and its frame lie inside the usable area, title and menu bar on screen, at
#     1024x896 below the bar where that fits, else at a whole multiple of 256x224;
#   - a held key reaches the game (the picture turns red while a button is down);
#   - with the Multiplayer menu open the keyboard drives the menu and the game gets none of it:
#     Down held leaves the picture as it is, Right goes on to the Controllers menu, Return opens
#     a submenu and chooses; the Return that chose, still held, presses nothing in the game;
#   - Escape with the menu open closes it and the game runs on;
#   - the bar from the keyboard alone: F10 opens the Multiplayer menu and F10 closes it, Alt
#     pressed and released alone opens it, Alt+C opens Controllers (its C, the game's R button,
#     presses nothing), the marked letters choose (Alt+C, 2, Down, Return gives player 2 the
#     keyboard), Alt+M then J opens the Join dialog, and Right held walks from menu to menu with
#     the game getting nothing;
#   - full screen covers the screen with the picture laid out for it (with or without a window
#     manager), and Alt+Return twice gives back the same window and the same picture;
#   - Escape with no menu open ends the program with status 0;
#   - a copy hosting on 127.0.0.1, moved and resized by the player, that leaves through the
#     Multiplayer menu starts again with its window at the same place and size, its process named
#     tidebreaker (as pgrep -x tidebreaker finds it);
#   - without a sound device the game plays on and its title says "no sound";
#   - on 1366x768: after the box about a refused battery file (a window of its own) is answered
#     by Return, Escape or a click, a held key reaches the game; the Return or the Escape that
#     answered it, and the Return that confirmed the start-up Host dialog of --mp, held on past
#     the X server's repeat delay, press nothing in the game (no Start, no quit), and Return
#     pressed again is Start; Return held on over two boxes before play answers the first alone;
#   - on 1366x768: a battery save that fails as a game that played quits (a file-size limit below
#     the battery's 8 KiB stands in for a full disk), by Escape tapped, Escape held a second, or the
#     window's close (the frame's close button; without a window manager, the close asked for as
#     one asks for it): the box "Try again / Quit without saving" comes up over the game window and
#     stays up, the program running; once the limit is lifted, Return (Try again) saves the
#     battery and the program ends with status 0.
# Then, on 1366x768:
#   - 20 BackSpace presses 5, 15, 30 or 50 ms apart in the Join dialog's address field delete 20
#     characters;
#   - the Join dialog, opened by F10, Down, Return, takes an address typed at once, and a game
#     hosted meanwhile leaves it as typed; untouched, the field takes the game's address and
#     typing goes on from it;
#   - after a failed join the title is the offline one while its box is up and after, and the
#     Return that answered the box, held on, presses nothing in the game;
#   - SIGTERM ends the program with a failed join's box up (before play: nothing saved, status 0,
#     its last line says so), with the start-up Host
#     dialog of --mp open (no game starts), with the file chooser open (status 1), with the
#     chooser's own popup up ("The folder contents could not be displayed": within a second,
#     status 1), and SIGINT during the game (status 0, battery saved).
# Then, on 1366x768 without a window manager and with one:
#   - the Join dialog opened by F10 and J at once, by J held, or by a click takes an address typed
#     with no wait (J and its repeats type nothing);
#   - a click in a field gives it the keyboard, with the frame on another field: the Join dialog's
#     Port field after the address typed (Ctrl+A, 7999: that port joined), the Host dialog's Input
#     delay field (Ctrl+A, 5: that delay hosted); after a double-click on Join a game... or Host a
#     game..., an address or a port typed at once goes into the dialog's first field;
#   - Return with the frame moved onto Cancel (by the arrows) cancels the Host and Join dialogs;
#   - keys tapped 30 ms apart as a dialog opens each move the frame one step (Down, Down, Down,
#     Right, Return cancel the Host dialog; Down, 7999, Return give the Join dialog's port);
#   - Alt+Return in the Join dialog is full screen with the dialog as it was, nothing joined;
#   - with games hosted on 127.0.0.1 (in a network of its own): typing replaces the address a game
#     filled in, and Up and Down pick among the games found, Return joining the one picked;
#   - in a 512x473 and a 300x290 window a player's submenu leaves the Controllers menu's rows as
#     they were, Escape closes the submenu alone and a second Escape the Controllers menu, the Host
#     and Join dialogs lie inside the window and their Cancel is reached by the arrows; in a window larger than the screen and partly off it the Host dialog is on the
#     screen.
# Then, on 1366x768 with a window manager, keys and clicks that belong to another window:
#   - Alt+Tab to another window and back, and Alt+F4 closing the window in front, open no menu, and
#     Return then is the game's Start;
#   - Return (or the keypad's Enter) pressed in another window and held past the repeat delay while
#     clicking back on the game window answers neither the Join nor the Host dialog there; Return
#     pressed again does;
#   - a box before play in a window of its own answers its close button after the pointer crossed
#     its edge 16 times, and the game then has the keyboard;
#   - the game window's close button clicked behind that box leaves the box up and answering a
#     click on its OK, and the program then ends with status 0.
# Last, the file chooser at the first start (no image installed): with the program the X server's
# only client and no window manager, it opens at each of six starts, inside the screen, with the
# keyboard wherever the pointer is (the path typed installs the image), as it has when it comes
# again after a wrong file; on 800x600, without and with a window manager, it fits the usable area.
# It leaves the settings and recent files of the one who runs it as they were: what it runs reaches
# no session bus, keeps the file chooser's settings in memory and has a home of its own.
# It runs in a network of its own where it can (as root, or with user namespaces), so that no
# other program hosting a game on this machine shows in its Join lists and its ports are free;
# elsewhere the one check that needs that is skipped.
# The program is built to accept the tests' synthetic image (a teal picture, red while a button
# of joypad 1 is held). Screenshots of every step land in OUT. Prints one line per check; exits 1
# when any failed.
# It waits for what each step needs, as a player looks before pressing a key: the X server and the
# window manager managing the screen, a window placed, drawn and given the keyboard, what the screen
# shows after a key or a click, the copy that a Join or Host started; up to a limit kept generous
# for a loaded machine. A wait that runs out says what did not come (with the window manager's log),
# there and in the next check that fails; a window that goes away while it is read is read again.
# Every wait has its limit: an X client (xdotool, xwininfo, xprop, import) that has not answered in
# 30 s is ended and that is said; a process is reaped only once it has ended.
# It signals only the processes it started and has not seen end, and the copies of the program
# that a Join, Host or Leave started (not its children: found by their windows), each known by its
# number and its start time, a copy also by its program file, and checked again right before each
# signal: a number whose process ended comes round to other programs. Each signal sent is logged
# in OUT/signals.log. An X server is ended last, once every other process listed has ended.
# Keys held for a time stand for the X server's repeat delay (660 ms), not for the program's speed.
# Needs: xvfb xdotool imagemagick x11-utils, openbox for the window-manager runs and iproute2
#   for a network of its own (apt-get install -y xvfb xdotool imagemagick x11-utils openbox
#   iproute2); a C compiler with libx11-dev (as tools/install-deps.sh installs) for a window's
#   close without a window manager, which is skipped without them.
# Usage: tools/x11_trial.sh [OUT]        (default: build-x11/trial)
# With TDB_TRIAL_SECTIONS="screens dialogs keyboard windows chooser" (any of them) only those run.
# With TDB_TRIAL_PROGRAM=FILE another build is tried instead (say, an older one to compare); it
# must accept the trial's image, whose CRC-32 the script prints first.
set -eEuo pipefail
if [ -z "${TDB_TRIAL_NETWORK:-}" ]; then
  for how in -n -rn; do
    if command -v ip >/dev/null && unshare "$how" true 2>/dev/null; then
      exec env TDB_TRIAL_NETWORK=own unshare "$how" "$0" "$@"
    fi
  done
  export TDB_TRIAL_NETWORK=shared
fi
if [ "$TDB_TRIAL_NETWORK" = own ]; then ip link set lo up; fi
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-x11/trial}
# The sections tried: all, or those TDB_TRIAL_SECTIONS names.
all_sections="screens dialogs keyboard windows chooser"
sections=${TDB_TRIAL_SECTIONS:-$all_sections}
for name in $sections; do
  [[ " $all_sections " == *" $name "* ]] || { echo "x11_trial: no section '$name' (there are: $all_sections)"; exit 2; }
done
section() { [[ " $sections " == *" $1 "* ]]; }
mkdir -p "$out"
work=$(readlink -f "$(mktemp -d)")
failures=0
finished=0
# The longest waits: for a window, a process or the window manager; for what the screen shows.
appear=90 show=30
: >"$out/signals.log"

# The processes that the trial started and has not seen end, and the copies of the program that it
# found (started by a Join, Host or Leave, not by the trial): PID -> "child START" or "copy START
# FILE", START its start time (/proc/PID/stat), FILE its program file. A number is dropped as soon
# as its process is seen to have ended; only those listed are signalled, and only while the number
# still names the same process: once the one it named has ended and been reaped, the number comes
# round to other programs (in 1-2 minutes on a busy machine), and a signal would end one of those.
declare -A owned=()
# "START FILE" of process $1; fails when no process has that number, or only one that has ended.
identity() {  # identity PID
  local stat exe
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  read -r -a stat <<<"${stat##*) }"  # (the fields after the name, which may hold spaces or brackets)
  [[ ${stat[0]} != [ZX] ]] || return 1
  exe=$(readlink "/proc/$1/exe" 2>/dev/null) || exe=""
  echo "${stat[19]} ${exe% (deleted)}"
}
# A process the trial has just started ($!): known by its start time alone, its program file being
# the shell's until it has started the program. An X server is listed as one ("server"): it is ended
# after its clients.
own() {  # own PID [server]
  local id
  if id=$(identity "$1"); then owned[$1]="${2:-child} ${id%% *}"; fi
}
# A copy of the program that the trial did not start, found by its window: known from then on if it
# runs one of the trial's program files. Fails for a number that names no such process.
copy_found() {  # copy_found PID
  local id
  [ -n "$1" ] || return 1
  if [ -n "${owned[$1]:-}" ] && alive "$1"; then return 0; fi
  id=$(identity "$1") || return 1
  [[ ${id#* } == "$work"/*/tidebreaker ]] || return 1
  owned[$1]="copy $id"
}
# Whether process $1 is one the trial knows and it still runs; one that ended is dropped.
alive() {
  local id known=${owned[${1:-none}]:-}
  [ -n "$known" ] || return 1
  if id=$(identity "$1"); then
    case $known in
      "child ${id%% *}" | "server ${id%% *}" | "copy $id") return 0 ;;
    esac
  fi
  unset "owned[$1]"
  return 1
}
gone() { ! alive "$1"; }
# Sends signal $1 to process $2 if it is listed and still runs (fails otherwise), and logs it.
signal() {  # signal SIGNAL PID
  alive "$2" || return 1
  echo "$1 $2 (${owned[$2]})" >>"$out/signals.log"
  kill "-$1" "$2" 2>/dev/null
}
# Whether process $1 is listed as one of KIND: "servers" (the X servers), "clients" (all the others).
of_kind() {  # of_kind PID KIND
  if [[ ${owned[$1]:-} == "server "* ]]; then [ "$2" = servers ]; else [ "$2" = clients ]; fi
}
none_left() {  # none_left KIND
  local pid
  for pid in "${!owned[@]}"; do ! of_kind "$pid" "$1" || ! alive "$pid" || return 1; done
}
running() {  # running KIND: the processes listed and running: "PID (NAME)" each
  local pid name
  for pid in "${!owned[@]}"; do
    of_kind "$pid" "$1" && alive "$pid" || continue
    name=$(cat "/proc/$pid/comm" 2>/dev/null) || name=""
    printf '%s (%s) ' "$pid" "$name"
  done
}
# Ends every process listed: SIGTERM, then SIGKILL to those that have not ended in $1 seconds. The
# X servers go last, once all the others have ended: a server that ends takes its clients (the
# window manager, xprop -spy) with it, between the check before their signal and the signal.
end_all() {  # end_all SECONDS WHEN
  local kind pid what
  for kind in clients servers; do
    what="the trial's processes"
    [ "$kind" = clients ] || what="the X servers"
    for pid in "${!owned[@]}"; do ! of_kind "$pid" "$kind" || signal TERM "$pid" || true; done
    wait_for "$1" "$what ended $2" none_left "$kind" && continue
    note "$(running "$kind")still running $2: sent SIGKILL"
    for pid in "${!owned[@]}"; do ! of_kind "$pid" "$kind" || signal KILL "$pid" || true; done
    wait_for 10 "$what ended by SIGKILL $2" none_left "$kind" || true
  done
}

cleanup() {
  end_all 10 "at the trial's end"
  [ "$finished" = 1 ] || echo "x11_trial: it ended before its last check; screenshots and logs in $out"
  rm -rf "$work"
}
trap cleanup EXIT
# A command that fails outside a check ends the trial: it says which, and where (not in a command
# substitution, which goes on); an X client (see bounded), as the line that ran it.
trap 'failed=$?; [[ $- != *e* ]] || failed_at "$failed" "$BASH_COMMAND" "$LINENO" "${FUNCNAME[*]:-}" "${BASH_LINENO[*]}"' ERR
failed_at() {  # failed_at STATUS COMMAND LINE FUNCTIONS THEIR-CALLERS'-LINES
  local what=$2 line=$3 in=${4%% *}
  if [[ " xdotool xwininfo xprop import " == *" $in "* ]]; then
    what=$xclient line=${5%% *} in=$4
    in=${in#* } && in=${in%% *}
  fi
  [ "$in" != main ] || in=""
  echo "x11_trial: \"$what\" failed with status $1 (line $line${in:+, in $in})" >&2
}

: >"$work/missed"
check() {  # check NAME CONDITION-STATUS DETAIL
  local unseen=""
  [ -s "$work/missed" ] && unseen="; not seen in time: $(paste -sd '|' "$work/missed" | sed 's/|/; /g')"
  if [ "$2" = 0 ]; then echo "ok    $1"; else echo "FAIL  $1 ($3$unseen)"; failures=$((failures + 1)); fi
  : >"$work/missed"
}

# A wait that ran out, or a step that could not be taken: said now, and again by the next check
# that fails.
note() {
  echo "wait  $1" >&2
  echo "$1" >>"$work/missed"
}
wait_for() {  # wait_for SECONDS WHAT COMMAND...: until COMMAND succeeds (tried every 0.1 s)
  local limit=$1 what=$2 start=$SECONDS
  shift 2
  until "$@"; do
    if [ $((SECONDS - start)) -ge "$limit" ]; then
      note "$what (waited $limit s)"
      return 1
    fi
    sleep 0.1
  done
}
# The X clients, each ended when it has not answered in $show s (and said so): a server or a window
# manager that does not answer, or xwininfo asked for no window (it waits for a click on one), would
# hold the trial with nothing said.
bounded() {  # bounded COMMAND...
  local s=0
  xclient="$*"
  timeout -k 5 "$show" "$@" || s=$?
  [ "$s" != 124 ] && [ "$s" != 137 ] || note "an answer from $* (ended after $show s)"
  return "$s"
}
told() { grep '^wait  ' "$1" >&2 || true; }  # told FILE: what was said there, where an X client's errors went
xdotool() { bounded xdotool "$@"; }
xwininfo() { bounded xwininfo "$@"; }
xprop() { bounded xprop "$@"; }
import() { bounded import "$@"; }

for tool in Xvfb xdotool xwininfo xprop convert compare; do
  command -v "$tool" >/dev/null || { echo "x11_trial: $tool is missing (see the usage above)"; exit 2; }
done

# The synthetic image and a program that accepts it.
cmake -S "$root" -B "$root/build-tests" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-tests" --target fe_image -j"$(nproc)" >/dev/null
crc=$("$root/build-tests/tests/fe_image" "$work/image.sfc" 3de0 001f)
echo "      the image's CRC-32: $crc"
program=${TDB_TRIAL_PROGRAM:-$root/build-x11/tidebreaker}
if [ -z "${TDB_TRIAL_PROGRAM:-}" ]; then
  cmake -S "$root" -B "$root/build-x11" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTDB_ROM_CRC="$crc" -DTDB_BUILD_TESTS=OFF >/dev/null
  cmake --build "$root/build-x11" --target tidebreaker -j"$(nproc)" >/dev/null
fi
teal="0,123,123" red="255,0,0" black="0,0,0"
# The window's close asked for as a window manager asks for it (WM_DELETE_WINDOW), for the screens
# without one: xdotool's windowclose destroys the window under the program instead.
closer="$work/close_window"
cc -x c -o "$closer" - -lX11 2>"$work/closer.log" <<'EOF' || closer=""
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char** argv) {
  Display* d = argc == 2 ? XOpenDisplay(NULL) : NULL;
  if (!d) return 2;
  Window w = strtoul(argv[1], NULL, 0);
  XEvent e = {0};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  return 0;
}
EOF

# From here on what the trial runs (the program, the X servers, the window manager) keeps apart
# from the desktop session of the one who runs it, as the tests do: no session bus (through one, the
# file chooser's toolkit would keep its mode, size and place in that user's settings, whatever the
# home), the toolkit's settings in memory, and a home of its own (the recent files, the window
# manager's), gone with the trial.
mkdir -m 700 "$work/home" "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state" XDG_RUNTIME_DIR="$work/runtime" \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/no-session-bus-for-the-trial GSETTINGS_BACKEND=memory

cat >"$work/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>32</top><bottom>0</bottom><left>0</left><right>0</right></margins>
</openbox_config>
EOF

# An X client's reading of a window that may go away meanwhile (a copy ending while the next
# starts): one that died of an X error is run again, 20 times at most. Its output, and its status.
xread() {  # xread COMMAND...
  local err="$work/xerr.$BASHPID" text="" n
  for n in $(seq 20); do
    if text=$("$@" 2>"$err"); then
      [ -z "$text" ] || printf '%s\n' "$text"
      return 0
    fi
    grep -q 'X Error\|BadWindow\|BadDrawable\|BadMatch' "$err" || { told "$err"; break; }
    sleep 0.05
  done
  [ -z "$text" ] || printf '%s\n' "$text"
  return 1
}
xsearch() { xread xdotool search "$@" || true; }
wpid() { xread xdotool getwindowpid "$1" || true; }
# xdotool's COMMAND on a window that may be gone, or not there at all: said, never fatal.
xdo() {  # xdo COMMAND WINDOW ARGS...
  local err="$work/xerr.$BASHPID"  # (named here: in $(...) below, $BASHPID is that subshell's)
  timeout -k 5 "$show" xdotool "$@" 2>"$err" || note "xdotool $* (it failed: $(head -1 "$err"))"
}

# The first visible window whose title matches $1 (of process $2, when given), waiting for it
# (empty when none came, or when that process ended first).
find_window() {  # find_window PATTERN [PID]
  found=""
  wait_for "$appear" "a window titled '$1'" window_up "$1" "${2:-}" || true
  [ -n "$found" ] || [ -z "${2:-}" ] || alive "$2" || note "a window titled '$1' (its program ended first)"
  echo "$found"
}
window_up() {
  if [ -n "$2" ]; then found=$(xsearch --all --onlyvisible --pid "$2" --name "$1" | head -1)
  else found=$(xsearch --onlyvisible --name "$1" | head -1); fi
  [ -n "$found" ] || { [ -n "$2" ] && ! alive "$2"; }
}
# As find_window, then waits until that window is ready for keys (see ready); one that went away
# meanwhile (a window the program showed for a moment) is looked for again.
ready_window() {  # ready_window PATTERN PID (empty: any program's)
  found=""
  wait_for "$appear" "a window titled '$1' placed, drawn and given the keyboard" ready_one "$1" "$2" || true
  [ -n "$found" ] || [ -z "$2" ] || alive "$2" || note "a window titled '$1' (its program ended first)"
  echo "$found"
}
ready_one() {
  window_up "$1" "$2" || return 1
  [ -z "$found" ] || placed "$found"
}
# (not while the X server does not answer: that is said)
window_gone() {
  local s=0
  xwininfo -id "$1" >/dev/null 2>"$work/xerr.$BASHPID" || s=$?
  [ "$s" != 0 ] && [ "$s" != 124 ] && [ "$s" != 137 ] || { told "$work/xerr.$BASHPID"; return 1; }
}
# Client geometry "x y w h" of window $1 ("0 0 0 0" when there is no such window).
geometry() {
  local info=""
  [ -z "$1" ] || info=$(xread xwininfo -id "$1") || true
  awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2}
       END{if (w == "") print "0 0 0 0"; else print x, y, w, h}' <<<"$info"
}
# The frame a window manager put around window $1: "left right top bottom" ("0 0 0 0": none).
extents() {
  local e=""
  [ -z "$1" ] || e=$(xread xprop -id "$1" _NET_FRAME_EXTENTS) || true
  if [[ $e == *=* ]]; then echo "${e#*= }" | sed 's/,//g'; else echo "0 0 0 0"; fi
}
# Whether the keyboard goes to window $1: it (or a window inside it) has the focus, or the focus
# follows the pointer (nobody set it) and the pointer is over it. The walk up from the focus stops
# at the root, whose parent xwininfo names 0x0 (asked for window 0x0, it would wait for a click).
has_keyboard() {
  local f n
  [ -n "$1" ] || return 1
  f=$(xread xdotool getwindowfocus -f) || return 1
  if [ "$f" = 1 ]; then f=$(xread xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p'); fi
  for n in 1 2 3 4; do
    [[ $f =~ ^(0x[0-9a-fA-F]+|[0-9]+)$ ]] && [ "$((f))" != 0 ] && [ "$((f))" != "$xroot" ] || return 1
    [ "$((f))" = "$(($1))" ] && return 0
    f=$(xread xwininfo -id "$f" -tree | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  done
  return 1
}
# Waits until window $1 is placed (the same geometry twice in a row), drawn (its top left corner
# no longer black: the menu bar, a box, a dialog), framed when a window manager runs, and has the
# keyboard: what a player sees before pressing a key.
ready() {  # ready WIN
  [ -n "$1" ] || return 0
  wait_for "$show" "window $1 placed, drawn and given the keyboard" placed "$1" || true
}
placed() {
  local a b px py pw ph
  a=$(geometry "$1")
  sleep 0.2
  b=$(geometry "$1")
  read -r px py pw ph <<<"$a"
  [ "$a" = "$b" ] && [ "$pw" -gt 0 ] || return 1
  [ "$wm" = none ] || [ "$(extents "$1")" != "0 0 0 0" ] || return 1
  import -window root -crop "1x1+$((px + 2))+$((py + 2))" "$work/corner.png" 2>"$work/xerr.$BASHPID" ||
    { told "$work/xerr.$BASHPID"; return 1; }
  [ "$(pixel "$work/corner.png" 0 0)" != "$black" ] && has_keyboard "$1"
}
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:; }
shot() { import -window root "$out/$1.png"; }
title() { { [ -n "$1" ] && xread xprop -id "$1" WM_NAME | sed 's/^[^"]*"//; s/"$//'; } || true; }

# What the screen shows: screenshots NAME (kept in OUT) until TEST ARGS... holds of it, its file
# the last argument; or, with nothing kept, until it holds of the screen.
shot_until() {  # shot_until NAME WHAT TEST ARGS...
  local name=$1 what=$2
  shift 2
  wait_for "$show" "$what" shot_holds "$name" "$@" || true
}
shot_holds() {
  local name=$1
  shift
  shot "$name" && "$@" "$out/$name.png"
}
screen_until() {  # screen_until WHAT TEST ARGS...
  local what=$1
  shift
  wait_for "$show" "$what" grab_holds "$@" || true
}
grab_holds() { grab now && "$@" "$work/now.png"; }
colour_at() { [ "$(pixel "$4" "$1" "$2")" = "$3" ]; }   # colour_at X Y COLOUR FILE
colour_not() { [ "$(pixel "$4" "$1" "$2")" != "$3" ]; } # colour_not X Y COLOUR FILE
# The screen in $work/$1.png; whether it differs from $work/$2.png.
grab() { import -window root "$work/$1.png"; }
differs() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" != 0 ]; }
changed() { grab now && differs "$1" now; }
still() {
  grab still_a
  sleep 0.3
  grab still_b && ! differs still_a still_b
}
# Sends xdotool's COMMAND, then waits until the screen shows that the program took it (it changes).
seen() {  # seen WHAT COMMAND...
  local what=$1
  shift
  grab before
  xdotool "$@"
  wait_for "$show" "$what" changed before || true
}
still_uncovered() {
  grab still_a
  sleep 1
  grab still_b && ! differs still_a still_b && uncovered "$work/still_b.png"
}
# Waits until the screen is still (0.3 s without a change): the program has drawn what it had to.
settle() { wait_for "$show" "the screen still once ${1:-the program had drawn}" still || true; }

# Which menu of the bar a screenshot shows open below the bar ($x, $below: the window's left and
# a row under the bar): "multiplayer", "controllers" or "none"; and the picture's pixel ($cx, $cy).
menu_in() {
  if [ "$(pixel "$1" $((x + 40)) "$below")" != "$teal" ]; then echo multiplayer
  elif [ "$(pixel "$1" $((x + 130)) "$below")" != "$teal" ]; then echo controllers
  else echo none; fi
}
menu_is() { [ "$(menu_in "$2")" = "$1" ]; }  # menu_is NAME FILE
game_in() { pixel "$1" "$cx" "$cy"; }
# A key pressed, then a screenshot NAME once TEST holds of it.
key_until() {  # key_until KEY NAME WHAT TEST ARGS...
  local key=$1
  shift
  xdotool key "$key"
  shot_until "$@"
}
# Ends the copies of the program that a confirmed Join or Host started again, by their own
# process numbers (read from their windows, and known as copies of the program: see copy_found),
# and waits for their windows and for them to go, so that the next case finds none of them. With
# "here", only those started from $run: another window stays.
end_relaunched() {  # end_relaunched [here]
  local ending=() again other
  for again in $(xsearch --name '^Tidebreaker'); do
    other=$(wpid "$again")
    copy_found "$other" && { [ -z "${1:-}" ] || from_run "$other"; } && signal TERM "$other" && ending+=("$again $other")
  done
  for again in "${ending[@]}"; do
    wait_for "$appear" "window ${again% *} gone once its program was ended" window_gone "${again% *}" || true
    wait_for "$appear" "process ${again#* } ended once signalled" gone "${again#* }" || true
  done
}
# Ends the copies a confirmed Join or Host started, then the copy tried ($prog).
end_copies() {  # end_copies [here]
  end_relaunched "$@"
  signal TERM "$prog" || true
  ended "$prog"
}
# Waits for process $1 (one the trial started) to end; sets status to its exit status (or
# "running"). It is reaped only once it has ended: a wait for it cannot hold the trial.
ended() {
  wait_for "$appear" "process $1 ended" gone "$1" || true
  status=running
  if ! alive "$1"; then wait "$1" && status=0 || status=$?; fi
}
# Waits for the copy that a confirmed Join or Host of $prog started again from $run: $prog ends
# once that copy runs, which then opens its window.
relaunched() {
  ended "$prog"
  wait_for "$appear" "the window of the copy started again from $run" relaunched_up || true
}
relaunched_up() {
  local again other
  for again in $(xsearch --name '^Tidebreaker'); do
    other=$(wpid "$again")
    [ "$other" != "$prog" ] && copy_found "$other" && from_run "$other" && return 0
  done
  return 1
}
from_run() { [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$(readlink -f "$run/tidebreaker")" ]; }  # from_run PID

# The X server's work area that a window manager set: "x y w h" (nothing while it has set none).
workarea() {
  local area
  area=$(xread xprop -root _NET_WORKAREA) || return 1
  [[ $area == *=* ]] || return 1
  echo "${area#*= }" | sed 's/,//g' | awk 'NF >= 4 {print $1, $2, $3, $4; ok = 1} END {exit !ok}'
}
managing() { gone "$wmpid" || workarea >/dev/null; }  # (or it ended: nothing to wait for)
xservers=0
# start_x SCREEN WM [alone]: an X server (and openbox); sets DISPLAY, wm, ux uy uw uh, sw sh. Fails
# (a check that fails) when openbox does not manage the screen. With "alone" and no window manager
# the program tried is to be the X server's only client (see x_client).
start_x() {
  local fd log
  xservers=$((xservers + 1))
  log="$out/xvfb_$xservers.log"
  exec {fd}>"$work/display"
  Xvfb -displayfd "$fd" -screen 0 "${1}x24" -nolisten tcp -noreset >"$log" 2>&1 &  # (never reset as its last client leaves)
  xvfb=$!
  own "$xvfb" server
  exec {fd}>&-
  wait_for "$appear" "the X server on $1" display_up || true
  if ! grep -q '^[0-9]' "$work/display"; then
    echo "x11_trial: the X server ($1) did not start ($(alive "$xvfb" && echo running || echo ended)); its log, $log:"
    sed 's/^/    /' "$log"
    exit 1
  fi
  export DISPLAY=":$(head -1 "$work/display")"
  xroot=$(xread xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p') || true
  xroot=$((${xroot:-0}))
  sw=${1%x*} sh=${1#*x} wm=$2
  ux=0 uy=0 uw=$sw uh=$sh
  if [ "$2" = openbox ] || [ "${3:-}" != alone ]; then
    # A client of the trial's own keeps the X server from resetting when its last client leaves (as
    # a window manager does, once it runs): a copy, or the window manager, that came in as it reset
    # would find no display.
    command xprop -root -spy _NET_WORKAREA >/dev/null 2>&1 &  # (for as long as the X server runs)
    own "$!"
  fi
  if [ "$2" = openbox ]; then
    log="$out/openbox_$xservers.log"
    openbox --config-file "$work/rc.xml" >"$log" 2>&1 &
    wmpid=$!
    own "$wmpid"
    wait_for "$appear" "openbox managing the $1 screen (its work area set)" managing || true
    if alive "$wmpid" && workarea >/dev/null; then
      read -r ux uy uw uh < <(workarea)
    else
      # Nothing with a window manager can be tried: the checks that need one are not run.
      check "$1: openbox manages the screen" 1 \
        "$(alive "$wmpid" && echo "no work area set in $appear s" || echo "it ended"); its log, $log, follows"
      sed 's/^/    /' "$log"
      return 1
    fi
  fi
}
display_up() { grep -q '^[0-9]' "$work/display" || gone "$xvfb"; }
# Whether process $1 holds a connection to the X server, read from the sockets rather than as a
# client of it: on a server with no other client, each client of the trial's that left before the
# program came in would reset it, and the program coming in then would find no display.
x_client() {  # (or it ended)
  command -v ss >/dev/null && alive "$1" || return 0
  ss -xpn 2>/dev/null | awk -v prog="pid=$1," -v server="pid=$xvfb," '
    index($0, prog) {peer[$8] = 1}
    index($0, server) {own[$6] = 1}
    END {for (i in peer) if (i in own) found = 1; exit !found}'
}

stop_x() { end_all "$appear" "at the X server's stop"; }

# A program folder of its own with the image installed (unless $2 is "bare"): sets run.
folder() {
  run="$work/run_$1"
  rm -rf "$run"
  mkdir -p "$run"
  cp "$program" "$run/"
  [ "${2:-}" = bare ] || cp "$work/image.sfc" "$run/Tidebreaker (USA) (Rev 1).sfc"
}

# Starts the program in the folder with the arguments given, and waits until its window is ready
# for keys; sets prog and win.
# (with SIGINT as a terminal leaves it: a script's background job would have it ignored, and the
# program keeps what it inherits)
launch() {  # launch TAG ARGS...
  local tag=$1
  shift
  SDL_AUDIODRIVER=dummy env --default-signal=INT "$run/tidebreaker" "$@" >"$out/log_$tag.txt" 2>&1 &
  prog=$!
  own "$prog"
  win=$(ready_window "^Tidebreaker" "$prog")
}

# A picture drawn over the game's (a dialog or a box) at the window's centre; the game's again.
covered() { colour_not "$cx" "$cy" "$teal" "$1"; }
uncovered() { colour_at "$cx" "$cy" "$teal" "$1"; }
# A box drawn in the middle of the game window (its body's colour across the window's middle row).
boxed() { [ "$(convert "$1" -crop "${w}x1+$x+$cy" +repage txt:- | grep -c '(15,16,16)')" -gt 20 ]; }
# The items of an open menu lit by the keys ($under: the first item's colour as the menu opened).
menu_lit() { [ "$(pixel "$1" $((x + 40)) "$below")" != "$under" ] || [ "$(pixel "$1" $((x + 40)) $((below + 19)))" != "$under" ]; }
# Full screen laid out as the checks want it (sets fx fy fw fh); and the window as it was before.
laid_out() {
  read -r fx fy fw fh < <(geometry "$win")
  [ "$fx $fy $fw $fh" = "0 0 $sw $sh" ] && [ "$(pixel "$1" $((px + 2)) $((py + 2)))" = "$teal" ] &&
    [ "$(pixel "$1" $((px + pw - 3)) $((py + ph - 3)))" = "$teal" ] && [ "$(pixel "$1" $((sw / 2)) 2)" = "$teal" ] &&
    { [ "$px" -lt 3 ] || [ "$(pixel "$1" $((px - 3)) $((sh / 2)))" = "$black" ]; }
}
as_before() {
  read -r x2 y2 w2 h2 < <(geometry "$win")
  convert "$1" -crop "${w}x${h}+$x+$y" +repage "$work/after.png"
  diff=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
  [ "$x2 $y2 $w2 $h2" = "$x $y $w $h" ] && [ "$diff" = 0 ]
}
# Window $1 resized to $3x$4 by the player (and moved too, with a fifth argument), now still;
# $2: its geometry before.
resized() {  # resized WIN BEFORE W H [MOVED]
  local a ax ay aw ah bx by _
  a=$(geometry "$1")
  sleep 0.3
  [ "$a" = "$(geometry "$1")" ] || return 1
  read -r ax ay aw ah <<<"$a"
  read -r bx by _ <<<"$2"
  [ "$aw $ah" = "$3 $4" ] && { [ -z "${5:-}" ] || [ "$ax $ay" != "$bx $by" ]; }
}
settings_say() { grep -q "$1" "$run/settings.ini" 2>/dev/null; }  # settings_say PATTERN
# A copy of its own whose battery file is refused: its box before play, in a window of its own over
# the game window. Sets prog and box.
box_at_start() {  # box_at_start TAG
  folder "$1"
  head -c 5000 /dev/zero >"$run/tdb.srm"
  SDL_AUDIODRIVER=dummy "$run/tidebreaker" >"$out/log_$1.txt" 2>&1 &
  prog=$!
  own "$prog"
  box=$(ready_window '^Tidebreaker - online play$' "$prog")
}
# As launch, with a file-size limit below the battery's 8 KiB: the battery's save fails as on a full
# disk, the program going on. Only the soft limit: raising it again needs no privilege, which root
# may lack here too (CAP_SYS_RESOURCE). The log, longer than the limit, goes through a FIFO to a cat
# of the trial's (logger). Sets prog, win and logger.
launch_limited() {  # launch_limited TAG ARGS...
  local tag=$1 fifo="$work/log_$1.fifo"
  shift
  rm -f "$fifo"
  mkfifo "$fifo"
  cat "$fifo" >"$out/log_$tag.txt" &
  logger=$!
  own "$logger"
  (ulimit -S -f 4 && exec env --default-signal=INT SDL_AUDIODRIVER=dummy "$run/tidebreaker" "$@") >"$fifo" 2>&1 &
  prog=$!
  own "$prog"
  win=$(ready_window "^Tidebreaker" "$prog")
}
box_or_end() { boxed "$1" || gone "$prog"; }  # (a program that ended shows no box any more)
# Asks window $1 to close, as a window manager's close button does.
ask_to_close() {  # ask_to_close WIN
  local err="$work/xerr.$BASHPID"
  timeout -k 5 "$show" "$closer" "$1" 2>"$err" || note "window $1 asked to close (it failed: $(head -1 "$err"))"
}

# ---- The window on two screens, without and with a window manager ----
if section screens; then
  for screen in 1366x768 1280x1024; do
    for wm in none openbox; do
      if [ "$wm" = openbox ] && ! command -v openbox >/dev/null; then
        echo "skip  $screen with a window manager: openbox is not installed"
        continue
      fi
      tag="${screen}_$wm"
      start_x "$screen" "$wm" || { stop_x; continue; }
      folder "$tag"
      launch "$tag"
      read -r x y w h < <(geometry "$win")
      read -r fl fr ft fb < <(extents "$win")
      shot "${tag}_01_start"
      echo "      $tag: usable ${uw}x${uh}+$ux+$uy, client ${w}x${h}+$x+$y, frame l$fl r$fr t$ft b$fb"

      inside=1
      [ $((x - fl)) -ge "$ux" ] && [ $((y - ft)) -ge "$uy" ] && [ $((x + w + fr)) -le $((ux + uw)) ] &&
        [ $((y + h + fb)) -le $((uy + uh)) ] && inside=0
      check "$tag: window, title and menu bar inside the usable area" $inside "client ${w}x${h}+$x+$y"
      bar=$((h - w * 7 / 8))
      room=1
      [ $((w % 256)) = 0 ] && [ "$bar" -gt 10 ] && [ "$bar" -lt 40 ] && room=0
      if [ $((896 + bar + ft + fb)) -le "$uh" ] && [ $((1024 + fl + fr)) -le "$uw" ]; then
        [ "$w" = 1024 ] || room=1
      else
        [ "$w" -lt 1024 ] || room=1
      fi
      check "$tag: picture a whole multiple of 256x224, 1024x896 where it fits" $room "${w}x$((h - bar)) below a $bar-row bar"

      # The game's own keys, and the menu's.
      cx=$((x + w / 2)) cy=$((y + h / 2)) below=$((y + bar + 12))
      xdotool mousemove --sync "$cx" "$cy"
      xdotool keydown Right
      shot_until "${tag}_02_right_held" "the picture red while Right is held" colour_at "$cx" "$cy" "$red"
      xdotool keyup Right
      held=$(pixel "$out/${tag}_02_right_held.png" "$cx" "$cy")
      ok=1
      [ "$held" = "$red" ] && ok=0
      check "$tag: a key held in the game reaches it (the picture turns red)" $ok "$held"
      screen_until "the picture teal again once Right was let go" uncovered

      xdotool mousemove --sync $((x + 20)) $((y + bar / 2)) click 1
      shot_until "${tag}_03_menu_open" "the Multiplayer menu open after a click" colour_not $((x + 40)) "$below" "$teal"
      xdotool mousemove --sync "$cx" "$cy"
      under=$(pixel "$out/${tag}_03_menu_open.png" $((x + 40)) "$below")
      ok=1
      [ "$under" != "$teal" ] && ok=0
      check "$tag: a click on Multiplayer opens the menu" $ok "the picture shows through: $under"

      xdotool keydown Down
      sleep 0.5  # held at least so long
      shot_until "${tag}_04_menu_down_held" "the menu's items lit by Down held" menu_lit
      xdotool keyup Down
      game=$(pixel "$out/${tag}_04_menu_down_held.png" "$cx" "$cy")
      lit=$(pixel "$out/${tag}_04_menu_down_held.png" $((x + 40)) "$below")
      lit2=$(pixel "$out/${tag}_04_menu_down_held.png" $((x + 40)) $((below + 19)))
      ok=1
      [ "$game" = "$teal" ] && { [ "$lit" != "$under" ] || [ "$lit2" != "$under" ]; } && ok=0
      check "$tag: Down held in the menu moves through it (and repeats), the game gets nothing" $ok \
        "picture $game, items $lit $lit2"

      key_until Right "${tag}_05_menu_right" "the Controllers menu open after Right" menu_is controllers
      other=$(pixel "$out/${tag}_05_menu_right.png" $((x + 40)) "$below")
      ctl=$(pixel "$out/${tag}_05_menu_right.png" $((x + 130)) "$below")
      ok=1
      [ "$other" = "$teal" ] && [ "$ctl" != "$teal" ] && ok=0
      check "$tag: Right goes on to the Controllers menu" $ok "under Multiplayer $other, under Controllers $ctl"

      # Player 1, its submenu, Keyboard: Return held while it chooses.
      seen "Player 1's submenu open after Return" key Return
      seen "the frame moved in the submenu after Down" key Down
      shot "${tag}_06_submenu"
      xdotool keydown Return
      sleep 0.6  # held at least so long
      shot_until "${tag}_07_chosen_return_held" "the menu closed by Return" colour_at $((x + 130)) "$below" "$teal"
      game=$(pixel "$out/${tag}_07_chosen_return_held.png" "$cx" "$cy")
      closed=$(pixel "$out/${tag}_07_chosen_return_held.png" $((x + 130)) "$below")
      xdotool keyup Return
      sleep 0.3
      xdotool keydown Return
      shot_until "${tag}_08_return_again" "the picture red while Return is held again" colour_at "$cx" "$cy" "$red"
      xdotool keyup Return
      again=$(pixel "$out/${tag}_08_return_again.png" "$cx" "$cy")
      wait_for "$show" "player1 = keyboard in settings.ini" settings_say '^player1 *= *keyboard' || true
      chose=1
      [ "$game" = "$teal" ] && [ "$closed" = "$teal" ] && [ "$again" = "$red" ] &&
        grep -q '^player1 *= *keyboard' "$run/settings.ini" 2>/dev/null && chose=0
      check "$tag: Return chooses Player 1 > Keyboard; held on, it presses nothing; pressed again it is Start" $chose \
        "picture $game, menu $closed, then $again; $(grep player1 "$run/settings.ini" 2>/dev/null || echo no settings)"
      screen_until "the picture teal again once Return was let go" uncovered

      xdotool mousemove --sync $((x + 20)) $((y + bar / 2)) click 1
      screen_until "the Multiplayer menu open after a click" menu_is multiplayer
      xdotool mousemove --sync "$cx" "$cy"
      key_until Escape "${tag}_09_menu_closed" "the menu closed by Escape" menu_is none
      closed=1
      alive "$prog" && [ "$(pixel "$out/${tag}_09_menu_closed.png" $((x + 40)) "$below")" = "$teal" ] && closed=0
      check "$tag: Escape closes the menu and the game runs on" $closed "$(tail -1 "$out/log_$tag.txt")"

      # The bar from the keyboard alone.
      key_until F10 "${tag}_09a_f10" "the Multiplayer menu open after F10" menu_is multiplayer
      key_until F10 "${tag}_09b_f10_again" "the menu closed by F10 again" menu_is none
      opened=$(menu_in "$out/${tag}_09a_f10.png") closed=$(menu_in "$out/${tag}_09b_f10_again.png")
      ok=1
      [ "$opened" = multiplayer ] && [ "$closed" = none ] && ok=0
      check "$tag: F10 opens the Multiplayer menu, F10 again closes it" $ok "$opened, then $closed"
      key_until alt "${tag}_09c_alt_alone" "the Multiplayer menu open after Alt alone" menu_is multiplayer
      xdotool key Escape
      screen_until "the menu closed by Escape" menu_is none
      opened=$(menu_in "$out/${tag}_09c_alt_alone.png")
      ok=1
      [ "$opened" = multiplayer ] && alive "$prog" && ok=0
      check "$tag: Alt pressed and released alone opens the Multiplayer menu" $ok "$opened"
      xdotool keydown alt keydown c
      sleep 0.6  # held at least so long
      shot_until "${tag}_09d_alt_c_held" "the Controllers menu open with Alt+C held" menu_is controllers
      xdotool keyup c keyup alt
      sleep 0.3
      opened=$(menu_in "$out/${tag}_09d_alt_c_held.png") game=$(game_in "$out/${tag}_09d_alt_c_held.png")
      ok=1
      [ "$opened" = controllers ] && [ "$game" = "$teal" ] && ok=0
      check "$tag: Alt+C held opens Controllers, and its C (the game's R) presses nothing" $ok \
        "$opened, picture $game"
      # Player 2 > Keyboard by its letters, then player 1's keyboard back.
      seen "Player 2's submenu open after 2" key 2
      seen "the frame moved in the submenu after Down" key Down
      seen "the menus closed by Return" key Return
      wait_for "$show" "player2 = keyboard in settings.ini" settings_say '^player2 *= *keyboard' || true
      p2=$(sed -n 's/^player2 *= *\([a-z]*\).*/\1/p' "$run/settings.ini" 2>/dev/null || true)
      seen "the Controllers menu open after Alt+C" key alt+c
      seen "Player 1's submenu open after 1" key 1
      seen "the frame moved in the submenu after Down" key Down
      seen "the menus closed by Return" key Return
      p1=$(sed -n 's/^player1 *= *\([a-z]*\).*/\1/p' "$run/settings.ini" 2>/dev/null || true)
      ok=1
      [ "$p2" = keyboard ] && [ "$p1" = keyboard ] && ok=0
      check "$tag: in Controllers, 2 and 1 open the players' menus (Down, Return: Keyboard)" $ok \
        "player2 '$p2', then player1 '$p1'"
      seen "the Multiplayer menu open after Alt+M" key alt+m
      key_until j "${tag}_09e_alt_m_j" "the Join dialog open after J" covered
      key_until Escape "${tag}_09f_join_escaped" "the Join dialog closed by Escape" uncovered
      dialog=$(game_in "$out/${tag}_09e_alt_m_j.png") after=$(game_in "$out/${tag}_09f_join_escaped.png")
      ok=1
      [ "$dialog" != "$teal" ] && [ "$after" = "$teal" ] && alive "$prog" && ok=0
      check "$tag: Alt+M, J opens the Join dialog (Escape closes it)" $ok "centre $dialog, then $after"
      # Right held from Multiplayer: the menus open in turn, one always open, the game gets nothing.
      # The row under the bar is sampled about twenty times a second (M: Multiplayer open, C:
      # Controllers, -: none; a sample may fall between two menus, but not three in a row).
      xdotool key F10
      screen_until "the Multiplayer menu open after F10" menu_is multiplayer
      xdotool keydown Right
      seen="" reached=0
      for step in $(seq 30); do
        import -window root -crop 91x1+$((x + 40))+"$below" "$work/strip.png"
        if [ "$(pixel "$work/strip.png" 0 0)" != "$teal" ]; then seen="$seen M"
        elif [ "$(pixel "$work/strip.png" 90 0)" != "$teal" ]; then seen="$seen C"
        else seen="$seen -"; fi
        if [ $((step % 10)) = 0 ]; then
          shot "${tag}_09g_right_held_$step"
          [ "$(game_in "$out/${tag}_09g_right_held_$step.png")" = "$teal" ] || reached=1
        fi
      done
      xdotool keyup Right
      settle "the repeats of Right were taken"
      shot "${tag}_09h_right_released"
      last=$(menu_in "$out/${tag}_09h_right_released.png")
      seen "the innermost menu closed by Escape" key Escape
      ok=1
      [[ $seen == *M* ]] && [[ $seen == *C* ]] && [[ $seen != *"- - -"* ]] && [ "$reached" = 0 ] &&
        [ "$last" != none ] && ok=0
      check "$tag: Right held walks from menu to menu, the game gets nothing" $ok "seen$seen, then $last"

      # Full screen: the window covers the screen, the picture laid out for it, centred, whole.
      convert "$out/${tag}_09_menu_closed.png" -crop "${w}x${h}+$x+$y" +repage "$work/before.png"
      pw=$sw ph=$((sw * 448 / 512))
      if [ "$ph" -gt "$sh" ]; then ph=$sh pw=$((sh * 512 / 448)); fi
      px=$(((sw - pw) / 2)) py=$(((sh - ph) / 2))
      xdotool keydown alt key Return keyup alt
      shot_until "${tag}_10_full_screen" "full screen laid out after Alt+Return" laid_out
      f="$out/${tag}_10_full_screen.png"
      laid=1
      laid_out "$f" && laid=0
      check "$tag: full screen covers the screen, the picture ${pw}x$ph at ($px, $py), whole" $laid \
        "window ${fw}x${fh}+$fx+$fy; corners $(pixel "$f" $((px + 2)) $((py + 2))) $(pixel "$f" $((px + pw - 3)) $((py + ph - 3)))"
      xdotool keydown alt key Return keyup alt
      shot_until "${tag}_11_full_screen_left" "the window as it was after Alt+Return again" as_before
      same=1
      as_before "$out/${tag}_11_full_screen_left.png" && same=0
      check "$tag: after Alt+Return twice the same window and picture" $same "client ${w2}x${h2}+$x2+$y2, $diff pixels differ"

      xdotool key Escape
      ended "$prog"
      check "$tag: Escape with no menu open ends the program with status 0" "$status" "status $status"

      # The player moves and resizes a hosting copy, then leaves: the new copy opens there.
      SDL_AUDIODRIVER=dummy "$run/tidebreaker" --host $((47000 + RANDOM % 1000)) --loopback >"$out/log_${tag}_leave.txt" 2>&1 &
      prog=$!
      own "$prog"
      win=$(ready_window '^Tidebreaker - native - hosting' "$prog")
      before=$(geometry "$win")
      xdo windowsize "$win" 600 545
      xdo windowmove "$win" $((ux + 40)) $((uy + 60))
      wait_for "$show" "the hosting window moved and resized" resized "$win" "$before" 600 545 moved || true
      read -r x y w h < <(geometry "$win")
      xdotool mousemove --sync $((x + 20)) $((y + 10)) click 1
      shot_until "${tag}_12_moved_menu_open" "the Multiplayer menu open after a click" colour_not $((x + 40)) $((y + 78)) "$teal"
      xdotool mousemove --sync $((x + 80)) $((y + 78)) click 1  # "Leave and play offline"
      ended "$prog"  # once the copy it started runs
      new=$(ready_window '^Tidebreaker - native$' "")
      read -r x2 y2 w2 h2 < <(geometry "$new")
      shot "${tag}_13_relaunched"
      kept=1
      [ "$x2 $y2 $w2 $h2" = "$x $y $w $h" ] && kept=0
      check "$tag: after Leave the new window is where the player had put it" $kept "${w}x$h+$x+$y before, ${w2}x$h2+$x2+$y2 after"
      # The new copy goes by the program's name in a list of processes (as pgrep -x tidebreaker
      # finds it), not by that of the file it was started from.
      newpid=$(wpid "$new") named=""
      copy_found "$newpid" && named=$(cat "/proc/$newpid/comm" 2>/dev/null || true)
      ok=1
      [ "$named" = tidebreaker ] && ok=0
      check "$tag: after Leave the new copy's process is named tidebreaker" $ok "process '$newpid' named '$named'"
      xdotool key Escape
      [ -z "$new" ] || wait_for "$appear" "the new window gone after Escape" window_gone "$new" || true
      [ -z "$newpid" ] || wait_for "$appear" "the new copy ended after Escape" gone "$newpid" || true

      # No sound device: the game plays on, and the title says so.
      SDL_AUDIODRIVER=no-such-driver "$run/tidebreaker" >"$out/log_${tag}_silent.txt" 2>&1 &
      prog=$!
      own "$prog"
      win=$(find_window '^Tidebreaker - native - no sound$' "$prog")
      silent=1
      [ -n "$win" ] && alive "$prog" && silent=0
      ready "$win"
      shot "${tag}_14_no_sound"
      check "$tag: without a sound device the game plays on, titled \"no sound\"" $silent "$(head -1 "$out/log_${tag}_silent.txt")"
      xdotool key Escape
      ended "$prog"

      # The box about a refused battery file, in a window of its own before play: once it is
      # answered, the game's window has the keyboard.
      if [ "$screen" = 1366x768 ]; then
        for answer in Return Escape click; do
          box_at_start "${tag}_box_$answer"
          shot "${tag}_15_box_$answer"
          if [ "$answer" = click ]; then
            read -r bx by bw bh < <(geometry "$box")
            xdotool mousemove --sync $((bx + bw - 50)) $((by + bh - 18)) click 1
          else
            xdotool key "$answer"
          fi
          [ -z "$box" ] || wait_for "$appear" "the box gone once answered by $answer" window_gone "$box" || true
          win=$(ready_window '^Tidebreaker - native' "$prog")
          read -r gx gy gw gh < <(geometry "$win")
          shot "${tag}_16_box_answered_$answer"
          xdotool keydown Right
          shot_until "${tag}_17_after_box_$answer" "the picture red while Right is held" colour_at $((gx + gw / 2)) $((gy + gh / 2)) "$red"
          xdotool keyup Right
          answering=$(pixel "$out/${tag}_16_box_answered_$answer.png" $((gx + gw / 2)) $((gy + gh / 2)))
          held=$(pixel "$out/${tag}_17_after_box_$answer.png" $((gx + gw / 2)) $((gy + gh / 2)))
          ok=1
          [ -n "$box" ] && [ "$answering" = "$teal" ] && [ "$held" = "$red" ] && ok=0
          check "$tag: after the battery box is answered by $answer, a held key reaches the game" $ok \
            "box '$box', picture $answering, then $held"
          signal TERM "$prog" || true
          ended "$prog"
        done

        # A key that answered a box before play, held on past the X server's repeat delay, presses
        # nothing in the game, nor do its repeats: the battery box's Return gives no Start and its
        # Escape ends nothing, the Return that confirmed the start-up Host dialog of --mp gives no
        # Start; released and pressed again, Return is Start.
        for held in Return Escape dialog; do
          folder "${tag}_held_$held"
          key=$held what="battery box" title='^Tidebreaker - online play$' extra=()
          if [ "$held" = dialog ]; then
            key=Return what="start-up Host dialog" title='^Multiplayer - Host a game' extra=(--mp host --loopback)
            echo "net_port = $((48000 + RANDOM % 1000))" >"$run/settings.ini"
          else
            head -c 5000 /dev/zero >"$run/tdb.srm"
          fi
          SDL_AUDIODRIVER=dummy "$run/tidebreaker" "${extra[@]}" >"$out/log_${tag}_held_$held.txt" 2>&1 &
          prog=$!
          own "$prog"
          box=$(ready_window "$title" "$prog")
          xdotool keydown "$key"
          win=$(ready_window '^Tidebreaker - native' "$prog")
          sleep 2  # the X server repeats a held key after 660 ms
          read -r x y w h < <(geometry "$win")
          cx=$((x + w / 2)) cy=$((y + h / 2))
          shot "${tag}_18_held_$held"
          xdotool keyup "$key"
          sleep 0.3
          xdotool keydown Return
          shot_until "${tag}_19_held_${held}_then_return" "the picture red while Return is held again" colour_at "$cx" "$cy" "$red"
          xdotool keyup Return
          during=$(game_in "$out/${tag}_18_held_$held.png") again=$(game_in "$out/${tag}_19_held_${held}_then_return.png")
          ok=1
          [ -n "$box" ] && [ -n "$win" ] && [ "$during" = "$teal" ] && [ "$again" = "$red" ] && alive "$prog" && ok=0
          check "$tag: the $key that answered the $what before play, held on, presses nothing; Return again is Start" \
            $ok "box '$box', picture $during while held, then $again; $(alive "$prog" && echo running || echo ended)"
          signal TERM "$prog" || true
          ended "$prog"
        done

        # Return held on the first of two boxes before play (a settings file unreadable, a battery
        # file refused), past the X server's repeat delay: it answers the first alone, the second
        # stays up until Return is pressed again, and then the game runs.
        folder "${tag}_two_boxes"
        head -c 5000 /dev/zero >"$run/tdb.srm"
        mkdir "$run/settings.ini"
        SDL_AUDIODRIVER=dummy "$run/tidebreaker" >"$out/log_${tag}_two_boxes.txt" 2>&1 &
        prog=$!
        own "$prog"
        box=$(ready_window '^Tidebreaker - online play$' "$prog")
        xdotool keydown Return
        [ -z "$box" ] || wait_for "$appear" "the first box gone once answered by Return" window_gone "$box" || true
        second=$(ready_window '^Tidebreaker - online play$' "$prog")
        sleep 1.6  # the X server repeats a held key after 660 ms
        shot "${tag}_20_two_boxes_held"
        xdotool keyup Return
        sleep 0.5
        left=$(xsearch --onlyvisible --name '^Tidebreaker - online play$' | wc -l)
        xdotool key Return
        [ -z "$second" ] || wait_for "$appear" "the second box gone once answered by Return" window_gone "$second" || true
        win=$(ready_window '^Tidebreaker - native' "$prog")
        read -r x y w h < <(geometry "$win")
        shot "${tag}_21_two_boxes_answered"
        gone=$(xsearch --onlyvisible --name '^Tidebreaker - online play$' | wc -l)
        game=$(pixel "$out/${tag}_21_two_boxes_answered.png" $((x + w / 2)) $((y + h / 2)))
        ok=1
        [ -n "$box" ] && [ "$left" = 1 ] && [ "$gone" = 0 ] && [ "$game" = "$teal" ] && alive "$prog" && ok=0
        check "$tag: Return held over two boxes before play answers the first alone; pressed again, the second" $ok \
          "box '$box', $left box(es) up after the held Return, $gone after the new one, picture $game"
        signal TERM "$prog" || true
        ended "$prog"

        # A battery save that fails as a game that played quits (the file-size limit stands in for a
        # full disk): the box asking to try again comes up over the game window and stays up, whatever
        # quit the game (the Escape that did, held on, answers nothing in it); once the limit is lifted
        # (space freed), Return is Try again: the battery is saved and the program ends with status 0.
        for how in tapped held closed; do
          case $how in
            tapped) what="Escape tapped" ;;
            held) what="Escape held a second" ;;
            closed) what="the window's close$([ "$wm" = none ] || echo ' button')" ;;
          esac
          if [ "$how" = closed ] && [ "$wm" = none ] && [ -z "$closer" ]; then
            echo "skip  $tag: a battery save failing at the window's close: no C compiler with Xlib's headers to ask for it ($(head -1 "$work/closer.log"))"
            continue
          fi
          folder "${tag}_quit_$how"
          launch_limited "${tag}_quit_$how"
          read -r x y w h < <(geometry "$win")
          cx=$((x + w / 2)) cy=$((y + h / 2))
          xdotool mousemove --sync "$cx" "$cy"
          shot_until "${tag}_22_quit_${how}_playing" "the game's picture (the battery changed)" uncovered
          case $how in
            tapped) xdotool key Escape ;;
            held)
              xdotool keydown Escape
              sleep 1  # as a person holds it, past the X server's repeat delay (660 ms)
              xdotool keyup Escape
              ;;
            closed)
              if [ "$wm" = none ]; then
                ask_to_close "$win"
              else
                read -r _ gr gt _ < <(extents "$win")
                xdotool mousemove --sync $((x + w + gr - 12)) $((y - gt / 2)) click 1  # the frame's close button
              fi
              ;;
          esac
          shot_until "${tag}_23_quit_${how}_box" "the box about the failed save after $what" box_or_end
          sleep 2  # for a box that the quit answered to go
          shot "${tag}_24_quit_${how}_box_stays"
          shown=$(boxed "$out/${tag}_23_quit_${how}_box.png" && echo shown || echo 'not shown')
          stayed=$(alive "$prog" && boxed "$out/${tag}_24_quit_${how}_box_stays.png" && echo 'stayed up' || echo gone)
          ok=1
          [ "$shown" = shown ] && [ "$stayed" = 'stayed up' ] && ok=0
          check "$tag: a battery save failing at a quit by $what: its box comes up over the game and stays up" $ok \
            "box $shown, then $stayed; $(alive "$prog" && echo running || echo ended)"
          lifted=1
          alive "$prog" && prlimit --pid "$prog" --fsize=unlimited && lifted=0  # space freed
          xdotool key Return  # Try again
          ended "$prog"
          result=$status
          if [ "$result" = running ]; then signal TERM "$prog" || true; ended "$prog"; fi
          ended "$logger"  # (once the program's output ended)
          tried=$(grep -c '^battery: trying again$' "$out/log_${tag}_quit_$how.txt" || true)
          lost=$(grep -c '^battery: not saved' "$out/log_${tag}_quit_$how.txt" || true)
          size=$(stat -c %s "$run/tdb.srm" 2>/dev/null || echo none)
          ok=1
          [ "$lifted" = 0 ] && [ "$result" = 0 ] && [ "$tried" = 1 ] && [ "$lost" = 0 ] && [ "$size" = 8192 ] && ok=0
          check "$tag: put right, Try again (Return) saves the battery failed at a quit by $what (status 0)" $ok \
            "limit $([ "$lifted" = 0 ] && echo lifted || echo 'not lifted'), status $result, 'trying again' $tried time(s), 'not saved' $lost time(s), tdb.srm $size bytes"
        done
      fi
      stop_x
    done
  done
fi

# The Join dialog in the middle of a game window ($cx, $cy its centre), in screenshot FILE: its
# list's line K (from 0) shows a game, its address field shows text (more than a caret's pixels).
text_in() {
  [ "$(convert "$3" -crop "200x12+$1+$2" +repage -channel R -separate +channel -threshold 70% -format '%[fx:int(mean*w*h+0.5)]' info:)" -gt 30 ]
}
listed() { text_in $((cx - 248)) $((cy - 88 + 19 * $1)) "$2"; }  # listed K FILE
addressed() { text_in $((cx - 248)) $((cy + 53)) "$1"; }
# The window's own menu bar drawn again (after a box).
bar_drawn() { colour_at $((x + 2)) $((y + 2)) "36,36,36" "$1"; }
# The Join dialog's steps, here and in the dialogs' keyboard below.
join_by_keys() {  # join_by_keys TAG: a copy of its own, its Join dialog opened by F10, Down, Return
  folder "$1"
  SDL_AUDIODRIVER=dummy "$run/tidebreaker" >"$out/log_$1.txt" 2>&1 &
  prog=$!
  own "$prog"
  win=$(ready_window '^Tidebreaker' "$prog")
  read -r x y w h < <(geometry "$win")
  bar=$((h - w * 7 / 8)) cx=$((x + w / 2)) cy=$((y + h / 2))
  seen "the Multiplayer menu open after F10" key F10
  seen "the frame moved in the menu after Down" key Down
  xdotool key Return
  screen_until "the Join dialog open after Return" covered
}
# The keyboard back in the game window, by a click in the Join dialog's address field.
field_clicked() {
  xdotool mousemove --sync "$cx" $((cy + 60)) click 1
  wait_for "$show" "the keyboard in the game window after a click" has_keyboard "$win" || true
}
join_confirmed() {  # join_confirmed SHOT: Return in the dialog; sets kept (the address it keeps)
  settle "what was typed was drawn"
  shot "$1"
  xdotool key Return
  relaunched
  kept=$(sed -n 's/^last_host *= *//p' "$run/settings.ini" 2>/dev/null || true)
  end_relaunched
}

# ---- Dialogs, titles and signals, on one screen without a window manager ----
if section dialogs; then
  start_x 1366x768 none

  # 20 BackSpaces 5, 15, 30 and 50 ms apart in the Join dialog's address field: the address
  # confirmed is what is left, and a confirmed Join keeps it in settings.ini (then the program
  # starts again to join it; that copy is ended by its own process number).
  for gap in 5 15 30 50; do
    folder "typing_$gap"
    launch "typing_$gap"
    read -r x y w h < <(geometry "$win")
    bar=$((h - w * 7 / 8)) cx=$((x + w / 2)) cy=$((y + h / 2))
    xdotool mousemove --sync $((x + 20)) $((y + bar / 2)) click 1
    screen_until "the Multiplayer menu open after a click" colour_not $((x + 40)) $((y + bar + 31)) "$teal"
    xdotool mousemove --sync $((x + 40)) $((y + bar + 31)) click 1  # Join a game...
    screen_until "the Join dialog open after a click on Join a game..." covered
    xdotool mousemove --sync "$cx" $((cy + 60)) click 1  # its address field
    sleep 0.3
    xdotool type --delay 20 "abcdefghijklmnopqrstuvwxyz0123"
    sleep 0.3
    # shellcheck disable=SC2046
    xdotool key --delay "$gap" $(printf 'BackSpace %.0s' $(seq 20))
    settle "the BackSpaces were taken"
    shot "typing_${gap}ms_after_backspaces"
    xdotool key Return
    relaunched
    kept=$(sed -n 's/^last_host *= *//p' "$run/settings.ini" 2>/dev/null || true)
    ok=1
    [ "$kept" = "abcdefghij" ] && ok=0
    check "typing: 20 BackSpaces $gap ms apart delete 20 characters" $ok "last_host '$kept'"
    end_relaunched
  done
  stop_x
  start_x 1366x768 none

  # The Join dialog from the keyboard: what is typed as it opens lands in the address field, and a
  # game hosted meanwhile (on 127.0.0.1, its window put aside) does not replace it; with nothing
  # typed the field takes the game's address, and typing goes on from it.
  host_aside() {  # host_aside TAG: a copy hosting on port 7911 with its window in a corner
    host="$work/run_$1_host"
    rm -rf "$host"
    mkdir -p "$host"
    cp "$program" "$host/"
    cp "$work/image.sfc" "$host/Tidebreaker (USA) (Rev 1).sfc"
    TBR_RELAUNCH_WINDOW=1000,450,300,263 SDL_AUDIODRIVER=dummy "$host/tidebreaker" --host 7911 \
      >"$out/log_$1_host.txt" 2>&1 &
    own "$!"
    find_window '^Tidebreaker - native - hosting' "$!" >/dev/null
  }
  join_by_keys join_typed_at_once
  xdotool type --delay 30 "192.0.2.7"
  host_aside join_typed_at_once
  screen_until "the game hosted meanwhile in the Join list" listed 0
  field_clicked
  join_confirmed join_1_typed_at_once
  ok=1
  [ "$kept" = "192.0.2.7" ] && ok=0
  check "join dialog: an address typed as it opens is kept; a game found meanwhile leaves it" $ok "last_host '$kept'"
  if [ "$TDB_TRIAL_NETWORK" = own ]; then
    host_aside join_filled_in
    join_by_keys join_filled_in
    screen_until "the address of the game found in the Join dialog" addressed
    xdotool key End
    xdotool type --delay 30 ":7912"  # (no game there: the copy started to join it keeps the address)
    join_confirmed join_2_filled_in
    ok=1
    [ "$kept" = "127.0.0.1:7912" ] && ok=0
    check "join dialog: untouched, the field takes the game's address and typing goes on from it" $ok \
      "last_host '$kept'"
  else
    echo "skip  join dialog: the field filled in by a game found (no network of its own, so others' games could be heard)"
  fi
  stop_x
  start_x 1366x768 none

  # A failed join: the title while its box is up, and after the box; the Return that answered the
  # box, held on into the game, presses nothing there.
  folder join
  port=1  # nobody listens there
  launch join --join "127.0.0.1:$port"
  read -r x y w h < <(geometry "$win")
  cx=$((x + w / 2)) cy=$((y + h / 2))
  shot_until join_3_box "the box about the failed join" boxed
  during=$(title "$win")
  xdotool mousemove --sync 683 384
  xdotool keydown Return
  sleep 2  # the X server repeats a held key after 660 ms
  shot_until join_4_after "the game's picture once the box was answered" bar_drawn
  xdotool keyup Return
  after=$(title "$win") game=$(pixel "$out/join_4_after.png" "$cx" "$cy")
  ok=1
  [ "$during" = "Tidebreaker - native" ] && [[ $after != *connecting* ]] && ok=0
  check "join: after a failed join the title says offline ('$during', then '$after')" $ok "$during / $after"
  ok=1
  [ "$game" = "$teal" ] && ok=0
  check "join: the Return that answered its box, held on, presses nothing in the game" $ok "picture $game"
  signal TERM "$prog" || note "process $prog running for its SIGTERM (it had ended)"
  ended "$prog"

  # A game in a folder of its own (the arguments after the first five), the signal sent once it
  # is up: it ends with status 0, its battery saved as when its window is closed ("saved"), or
  # before play, nothing saved ("unplayed").
  signal_ends() {  # signal_ends TAG SIGNAL SHOT WHAT UPON saved|unplayed ARGS...: sent once UPON holds of the screen
    local tag=$1 sig=$2 picture=$3 what=$4 upon=$5 outcome=$6 last
    shift 6
    folder "$tag"
    launch "$tag" "$@"
    read -r x y w h < <(geometry "$win")
    cx=$((x + w / 2)) cy=$((y + h / 2))
    shot_until "$picture" "what the signal is sent upon ($upon)" "$upon"
    signal "$sig" "$prog" || note "process $prog running for its SIG$sig (it had ended)"
    ended "$prog"
    last=$(tail -n 1 "$out/log_$tag.txt")
    ok=1
    if [ "$outcome" = saved ]; then
      [ "$status" = 0 ] && [ -s "$run/tdb.srm" ] && ok=0
    else
      [ "$status" = 0 ] && [ ! -e "$run/tdb.srm" ] && [[ $last == *"before it began: nothing was played, and nothing is saved" ]] && ok=0
    fi
    check "signal: $what" $ok "status $status, $(ls "$run" | tr '\n' ' '), last line '$last'"
  }

  # SIGTERM with the failed join's box up, before play: it closes, and the program ends there.
  signal_ends signal_box TERM signal_1_box_up "SIGTERM with a failed join's box up ends the program before play, nothing saved" \
    boxed unplayed --join "127.0.0.1:$port"

  # SIGTERM with the start-up dialog of --mp open: no game starts.
  folder signal_dialog
  SDL_AUDIODRIVER=dummy "$run/tidebreaker" --mp host >"$out/log_signal_dialog.txt" 2>&1 &
  prog=$!
  own "$prog"
  dialog=$(ready_window '^Multiplayer - Host a game' "$prog")
  shot signal_2_startup_dialog
  signal TERM "$prog" || note "process $prog running for its SIGTERM (it had ended)"
  ended "$prog"
  started=$(grep -c 'joystick device(s) at start' "$out/log_signal_dialog.txt" || true)
  ok=1
  [ -n "$dialog" ] && [ "$status" = 0 ] && [ "$started" = 0 ] && [ ! -e "$run/tdb.srm" ] && ok=0
  check "signal: SIGTERM with the start-up Host dialog open ends the program, no game" $ok \
    "dialog '$dialog', status $status, game started $started times"

  # The box asking for the image (no image installed), answered by Return: sets ask and chooser.
  chooser_opened() {
    ask=$(ready_window '^Tidebreaker$' "$prog")
    shot "$1"
    xdotool mousemove --sync 683 384
    xdotool key Return
    chooser=$(ready_window 'Pick your Tidebreaker' "$prog")
  }

  # SIGTERM with the file chooser open (no image installed): it closes, the program ends.
  folder signal_chooser bare
  SDL_AUDIODRIVER=dummy "$run/tidebreaker" >"$out/log_signal_chooser.txt" 2>&1 &
  prog=$!
  own "$prog"
  chooser_opened signal_3_asks_for_the_image
  shot signal_4_file_chooser
  signal TERM "$prog" || note "process $prog running for its SIGTERM (it had ended)"
  ended "$prog"
  ok=1
  [ -n "$chooser" ] && [ "$status" = 1 ] && ok=0
  check "signal: SIGTERM with the file chooser open ends the program (status 1, no image)" $ok \
    "box '$ask', chooser '$chooser', status $status"

  # SIGTERM with a popup of the chooser's own up (a folder it cannot show): within a second.
  folder signal_chooser_popup bare
  SDL_AUDIODRIVER=dummy "$run/tidebreaker" >"$out/log_signal_chooser_popup.txt" 2>&1 &
  prog=$!
  own "$prog"
  chooser_opened signal_5a_asks_for_the_image
  [ -z "$chooser" ] || xdo windowfocus --sync "$chooser"  # its keyboard, whatever had it before
  seen "the chooser's location field open after Ctrl+L" key ctrl+l
  xdotool type --delay 30 "/no-such-folder-of-the-trial/game.sfc"
  settle "the path typed was drawn"
  xdotool key Return
  # The popup is known by what it is: a dialog of the program's shown over the chooser (transient
  # for it), whatever else of the program's is shown or goes meanwhile.
  popup_up() {
    local w props over
    popup=""
    [ -n "$chooser" ] || return 1
    for w in $(xsearch --onlyvisible --pid "$prog"); do
      props=$(xread xprop -id "$w" WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE) || continue
      over=$(sed -n 's/^WM_TRANSIENT_FOR(WINDOW): window id # \(0x[0-9a-fA-F]*\)$/\1/p' <<<"$props")
      [ -n "$over" ] && [ "$((over))" = "$((chooser))" ] && [[ $props == *"= _NET_WM_WINDOW_TYPE_DIALOG"* ]] || continue
      popup=$w
      return 0
    done
    return 1
  }
  popup_or_end() { popup_up || gone "$prog"; }
  wait_for "$show" "the chooser's popup (a dialog of the program's over the chooser)" popup_or_end || true
  settle "the popup was drawn"
  shot signal_5_chooser_popup
  signal TERM "$prog" || note "process $prog running for its SIGTERM (it had ended)"
  for _ in $(seq 20); do alive "$prog" || break; sleep 0.05; done
  quick=1
  alive "$prog" || quick=0
  ended "$prog"
  ok=1
  [ -n "$popup" ] && [ "$quick" = 0 ] && [ "$status" = 1 ] && ok=0
  check "signal: SIGTERM with the chooser's own popup up ends the program within a second (status 1)" $ok \
    "popup '$popup' over chooser '$chooser', status $status$([ "$quick" = 0 ] || echo ', still there after 1 s')"

  # SIGINT during the game.
  signal_ends signal_game INT signal_6_game "SIGINT during the game ends it as closing the window does" bar_drawn saved
  stop_x
fi

# ---- The dialogs' keyboard and a small window, without and with a window manager ----
# The window's client area below the bar and the picture's colour there, in screenshot $1, made
# black: the bounding box "w h x y" of what is drawn over the picture (a menu), relative to it.
drawn_box() {
  convert "$1" -crop "${w}x$((h - bar))+$x+$((y + bar))" +repage -fill black -opaque "rgb($teal)" -format "%@\n" info: 2>/dev/null |
    sed 's/[x+]/ /g'
}
drawn_wider() { local dw _; read -r dw _ < <(drawn_box "$2"); [ "${dw:-0}" -gt "$1" ]; }  # drawn_wider WIDTH FILE
drawn_narrower() { local dw _; read -r dw _ < <(drawn_box "$2"); [ "${dw:-0}" -lt "$1" ]; }
drawn_as() { [ "$(drawn_box "$2" | cut -d' ' -f1-2)" = "$1" ]; }  # drawn_as "W H" FILE
# A copy hosting on 127.0.0.1 at port $2, its window put aside at height $3; waits for its window.
hosting_copy() {  # hosting_copy TAG PORT Y
  local host="$work/run_$1_host_$2"
  rm -rf "$host"
  mkdir -p "$host"
  cp "$program" "$work/image.sfc" "$host/"
  mv "$host/image.sfc" "$host/Tidebreaker (USA) (Rev 1).sfc"
  TBR_RELAUNCH_WINDOW=1000,$3,300,263 SDL_AUDIODRIVER=dummy "$host/tidebreaker" --host "$2" \
    >"$out/log_$1_host_$2.txt" 2>&1 &
  own "$!"
  find_window '^Tidebreaker - native - hosting' "$!" >/dev/null
}
# The arguments of the copy a confirmed Join or Host started, waiting for it: sets args (empty
# when none came).
relaunch_args() {
  args=""
  wait_for "$appear" "a copy started to join or host" read_relaunch_args || true
}
read_relaunch_args() {
  local again other
  args=""
  for again in $(xsearch --name '^Tidebreaker'); do
    other=$(wpid "$again")
    [ "$other" != "$prog" ] && copy_found "$other" || continue
    args=$({ tr '\0' ' ' <"/proc/$other/cmdline"; } 2>/dev/null |
      grep -oE -- '--(join [^ ]*|host [0-9]+ --delay [0-9]+)' | head -1 || true)
    [ -z "$args" ] || return 0
  done
  return 1
}
# Return in a dialog, after a screenshot named $1: sets args, those of the copy it started.
relaunch_confirmed() {
  settle "what was typed was drawn"
  shot "$1"
  xdotool key Return
  relaunched
  relaunch_args
}
# The first row below the dialog in screenshot $1, scanning column $2 down from row $3: where the
# window's own background shows again (its rows above are the dialog's).
dialog_bottom() {
  local row
  row=$(convert "$1" -crop "1x600+$2+$3" +repage -depth 8 txt:- | grep -m1 'srgb(24,28,36)' | cut -d, -f2 | cut -d: -f1)
  echo $(($3 + ${row:-0}))
}
if section keyboard; then
  for wm in none openbox; do
    if [ "$wm" = openbox ] && ! command -v openbox >/dev/null; then
      echo "skip  the dialogs' keyboard with a window manager: openbox is not installed"
      continue
    fi
    start_x 1366x768 "$wm" || { stop_x; continue; }

    # The Join dialog takes what is typed with no wait after the key or click that opened it; the
    # key that chose it, held on, types nothing.
    for how in letter held click; do
      folder "keys_${wm}_$how"
      launch "keys_${wm}_$how"
      read -r x y w h < <(geometry "$win")
      bar=$((h - w * 7 / 8)) cx=$((x + w / 2)) cy=$((y + h / 2)) below=$((y + bar + 12))
      case $how in
        letter) xdotool key --delay 0 F10 j && xdotool type --delay 0 "127.0.0.9" ;;
        held)
          seen "the Multiplayer menu open after F10" key F10
          xdotool keydown j
          sleep 0.8  # the X server repeats a held key after 660 ms
          xdotool type --delay 30 "127.0.0.9"
          xdotool keyup j
          ;;
        click)
          xdotool mousemove --sync $((x + 20)) $((y + bar / 2)) click 1
          screen_until "the Multiplayer menu open after a click" colour_not $((x + 40)) $((y + bar + 31)) "$teal"
          xdotool mousemove --sync $((x + 40)) $((y + bar + 31)) click 1 && xdotool type --delay 0 "127.0.0.9"
          ;;
      esac
      join_confirmed "keys_${wm}_$how"
      ok=1
      [ "$kept" = "127.0.0.9" ] && ok=0
      what="F10 and J"
      [ "$how" = held ] && what="J held"
      [ "$how" = click ] && what="a click"
      check "keys, $wm: the Join dialog opened by $what takes an address typed at once" $ok "last_host '$kept'"
      signal TERM "$prog" || true
      ended "$prog"
    done

    # A click in a field gives it the keyboard and what is typed goes there, also with the keyboard's
    # frame on another field (a dialog opened from the keyboard): in the Join dialog the address
    # typed, a click in the Port field, Ctrl+A and a port typed join that port; in the Host dialog a
    # click in "Input delay", Ctrl+A and 5 host with that delay. A double-click on the menu item that
    # opens a dialog leaves the keyboard in its first field, the clicks 80 ms apart (and 50 and 90
    # ms on "Host a game...", whose second click can then fall in the dialog's first frame): typed
    # at once, an address joins, a port hosts (not the last host kept, nor the port saved).
    for how in join_field host_field join_double_80 host_double_50 host_double_80 host_double_90; do
      folder "click_${wm}_$how"
      saved=$((46000 + RANDOM % 1000))
      printf 'last_host = 127.0.0.8\nnet_port = %d\n' "$saved" >"$run/settings.ini"
      launch "click_${wm}_$how"
      read -r x y w h < <(geometry "$win")
      bar=$((h - w * 7 / 8)) cx=$((x + w / 2)) cy=$((y + h / 2))
      case $how in
        join_field | host_field)
          if [ "$how" = join_field ]; then
            xdotool key F10 j
            screen_until "the Join dialog open after F10, J" covered
            xdotool type --delay 30 "127.0.0.9"
            field=52 typed=7999 want="--join 127.0.0.9:7999" what="the Join dialog's Port field"
          else
            xdotool key alt+m h
            screen_until "the Host dialog open after Alt+M, H" covered
            field=51 typed=5 want="--host $saved --delay 5" what="the Host dialog's Input delay field"
          fi
          settle "the dialog was drawn"
          shot "click_${wm}_${how}_1_open"
          bottom=$(dialog_bottom "$out/click_${wm}_${how}_1_open.png" "$cx" "$cy")
          xdotool mousemove --sync $((cx - 25)) $((bottom - field)) click 1
          xdotool key ctrl+a
          xdotool type --delay 30 "$typed"
          ;;
        join_double_* | host_double_*)
          xdotool mousemove --sync $((x + 20)) $((y + bar / 2)) click 1
          gap=${how##*_}
          if [ "${how%%_*}" = join ]; then
            item=31 typed=127.0.0.9 want="--join 127.0.0.9:$saved" what="a double-click on Join a game... ($gap ms)"
          else
            item=12 typed=7999 want="--host 7999 --delay 3" what="a double-click on Host a game... ($gap ms)"
          fi
          screen_until "the Multiplayer menu open after a click" colour_not $((x + 40)) $((y + bar + item)) "$teal"
          xdotool mousemove --sync $((x + 40)) $((y + bar + item)) click --repeat 2 --delay "$gap" 1
          xdotool type --delay 30 "$typed"
          ;;
      esac
      relaunch_confirmed "click_${wm}_${how}_2_typed"
      ok=1
      [ "$args" = "$want" ] && ok=0
      if [ "${how#*_}" = field ]; then
        check "click, $wm: a click in $what gives it the keyboard; what is typed goes there" $ok "'$args'"
      else
        check "click, $wm: after $what, what is typed at once goes into its first field" $ok "'$args'"
      fi
      end_copies
    done

    # Return on a button the arrows put the frame on presses it: Cancel cancels (no game hosted,
    # none joined, nothing saved).
    folder "buttons_$wm"
    launch "buttons_$wm"
    read -r x y w h < <(geometry "$win")
    bar=$((h - w * 7 / 8)) cx=$((x + w / 2)) cy=$((y + h / 2)) below=$((y + bar + 12))
    seen "the Multiplayer menu open after Alt+M" key alt+m
    xdotool key h
    screen_until "the Host dialog open after H" covered
    for k in Down Down Down Right; do xdotool key "$k"; sleep 0.2; done
    key_until Return "buttons_${wm}_1_host_cancel" "the Host dialog closed by Return on Cancel" uncovered
    seen "the Multiplayer menu open after Alt+M" key alt+m
    xdotool key j
    screen_until "the Join dialog open after J" covered
    xdotool type --delay 30 "127.0.0.9"
    for k in Down Down Right; do xdotool key "$k"; sleep 0.2; done
    key_until Return "buttons_${wm}_2_join_cancel" "the Join dialog closed by Return on Cancel" uncovered
    sleep 1.5  # for a copy that a Host or Join would have started to show
    copies=$(xsearch --name '^Tidebreaker' | wc -l)
    ok=1
    alive "$prog" && [ "$copies" = 1 ] && [ ! -e "$run/settings.ini" ] && ok=0
    check "buttons, $wm: Return on Cancel in the Host and Join dialogs cancels" $ok \
      "$copies window(s), $(cat "$run/settings.ini" 2>/dev/null | tr '\n' ' ')"
    end_copies

    # Keys tapped as a dialog opens (each down and up at once, 30 ms apart), each moving the frame
    # one step: Down, Down, Down, Right and Return in the Host dialog (opened by Alt+M, H) cancel it,
    # and Down, 7999 and Return in the Join dialog (F10, J) put 7999 in the port, not the address.
    folder "taps_$wm"
    echo "last_host = 127.0.0.9" >"$run/settings.ini"
    launch "taps_$wm"
    read -r x y w h < <(geometry "$win")
    bar=$((h - w * 7 / 8)) cx=$((x + w / 2)) cy=$((y + h / 2)) below=$((y + bar + 12))
    xdotool key --delay 30 alt+m h Down Down Down Right Return
    sleep 1.5  # for a copy that a Host would have started to show
    # (the dialog opened and closed by the keys is seen neither way: the screen still for a second)
    wait_for "$show" "the game's picture still for a second after the keys" still_uncovered || true
    shot "taps_${wm}_1_host_cancelled"
    copies=$(xsearch --name '^Tidebreaker' | wc -l)
    hosted=$(grep -c '^net_port' "$run/settings.ini" 2>/dev/null || true)
    ok=1
    alive "$prog" && [ "$copies" = 1 ] && [ "$hosted" = 0 ] && ok=0
    check "taps, $wm: Down, Down, Down, Right, Return tapped as the Host dialog opens cancel it" $ok \
      "$copies window(s), port saved $hosted time(s)"
    xdotool key --delay 30 F10 j Down 7 9 9 9 Return
    relaunch_args
    shot "taps_${wm}_2_join_port"
    ok=1
    [ "$args" = "--join 127.0.0.9:7999" ] && ok=0
    check "taps, $wm: F10, J, Down, 7999, Return tapped as the Join dialog opens join port 7999" $ok "'$args'"
    end_copies

    # Alt+Return in the Join dialog is full screen and nothing else: the dialog stays open with the
    # address half typed, nothing is joined; typed on, the address is joined as a whole.
    folder "alt_return_$wm"
    launch "alt_return_$wm"
    read -r x y w h < <(geometry "$win")
    cx=$((x + w / 2)) cy=$((y + h / 2))
    xdotool key F10 j
    screen_until "the Join dialog open after F10, J" covered
    xdotool type --delay 30 "127.0.0."
    sleep 0.3
    xdotool keydown alt key Return keyup alt
    full_screen() { [ "$(geometry "$win")" = "0 0 $sw $sh" ] && colour_not $((sw / 2)) $((sh / 2)) "$teal" "$1"; }
    shot_until "alt_return_${wm}_1_full_screen" "full screen with the dialog after Alt+Return" full_screen
    sleep 1  # for a copy that a Join would have started to show
    read -r fx fy fw fh < <(geometry "$win")
    copies=$(xsearch --name '^Tidebreaker' | wc -l)
    centre=$(pixel "$out/alt_return_${wm}_1_full_screen.png" $((sw / 2)) $((sh / 2)))
    xdotool type --delay 30 "9"
    xdotool key Return
    relaunch_args
    ok=1
    [ "$fx $fy $fw $fh" = "0 0 $sw $sh" ] && [ "$copies" = 1 ] && [ "$centre" != "$teal" ] &&
      [ "$args" = "--join 127.0.0.9:7845" ] && ok=0
    check "alt+return, $wm: in the Join dialog it is full screen, the dialog stays as it was, nothing joined" $ok \
      "window ${fw}x${fh}+$fx+$fy, $copies window(s), centre $centre; then '$args'"
    end_copies

    if [ "$TDB_TRIAL_NETWORK" = own ]; then
      # Two games found: what is typed replaces the address filled in, and Up and Down move the
      # pick in the list, filling the fields (Down from the last line back to the address field).
      hosting_copy "list_$wm" 7911 40
      join_by_keys "list_${wm}_typed"
      screen_until "the game hosted in the Join list, its address filled in" addressed
      xdotool type --delay 30 "10.0.0.7"
      join_confirmed "list_${wm}_1_typed_over"
      ok=1
      [ "$kept" = "10.0.0.7" ] && ok=0
      check "list, $wm: an address typed over the one a game filled in replaces it" $ok "last_host '$kept'"
      signal TERM "$prog" || true
      ended "$prog"
      # The second game comes once the first is listed, so it is listed after it.
      hosting_copy "list_$wm" 7911 40
      join_by_keys "list_${wm}_keys"
      screen_until "the first game hosted in the Join list" listed 0
      hosting_copy "list_$wm" 7912 400
      screen_until "the second game hosted in the Join list" listed 1
      field_clicked  # the keyboard back
      for k in Up Down Down Up; do seen "the pick moved in the Join list after $k" key "$k"; done  # 7911, 7912, the field, 7912
      relaunch_confirmed "list_${wm}_2_up_down"
      ok=1
      [ "$args" = "--join 127.0.0.1:7912" ] && ok=0
      check "list, $wm: Up and Down pick the games found, Return joins the one picked" $ok "'$args'"
      end_copies
    else
      echo "skip  list, $wm: the games found (no network of its own, so others' games could be heard)"
    fi

    # A small window: a player's submenu opens beside the Controllers menu, whose rows stay as
    # they were; the dialogs lie inside it with room around them, and their buttons are reached.
    for size in 512x473 300x290; do
      folder "small_${wm}_$size"
      launch "small_${wm}_$size"
      before=$(geometry "$win")
      xdo windowsize "$win" "${size%x*}" "${size#*x}"
      wait_for "$show" "the window resized to $size" resized "$win" "$before" "${size%x*}" "${size#*x}" || true
      read -r x y w h < <(geometry "$win")
      bar=$((h - w * 7 / 8)) cx=$((x + w / 2)) cy=$((y + h / 2)) below=$((y + bar + 12))
      settle "the resized window was drawn"
      key_until alt+c "small_${wm}_${size}_1_controllers" "the Controllers menu open after Alt+C" drawn_wider 60
      read -r bw bh bx by < <(drawn_box "$out/small_${wm}_${size}_1_controllers.png")
      key_until 1 "small_${wm}_${size}_2_player_1" "player 1's submenu open after 1" drawn_wider $((bw + 60))
      key_until Escape "small_${wm}_${size}_2a_escape" "the submenu closed by Escape" drawn_as "$bw $bh"
      key_until Escape "small_${wm}_${size}_2b_escape_again" "the Controllers menu closed by Escape" drawn_narrower 8
      read -r both _ < <(drawn_box "$out/small_${wm}_${size}_2_player_1.png")
      read -r ew eh _ < <(drawn_box "$out/small_${wm}_${size}_2a_escape.png")
      read -r aw ah _ < <(drawn_box "$out/small_${wm}_${size}_2b_escape_again.png")
      ok=1
      [ "$ew $eh" = "$bw $bh" ] && [ "$aw" -lt 8 ] && alive "$prog" && ok=0
      check "small, $wm, $size: Escape closes the player's submenu alone, Escape again the Controllers menu" $ok \
        "menu ${bw}x$bh; after Escape ${ew}x$eh drawn, after the second ${aw}x$ah"
      rows="$((bw - 8))x$((bh - bh * 2 / 5))+$((x + bx))+$((y + bar + by + bh * 2 / 5))"
      convert "$out/small_${wm}_${size}_1_controllers.png" -crop "$rows" +repage "$work/before.png"
      convert "$out/small_${wm}_${size}_2_player_1.png" -crop "$rows" +repage "$work/after.png"
      diff=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
      ok=1
      [ "$bw" -gt 60 ] && [ "$both" -gt $((bw + 60)) ] && [ "$diff" = 0 ] && ok=0
      check "small, $wm, $size: a player's submenu opens beside the Controllers menu, leaving it uncovered" $ok \
        "menu ${bw}x$bh, with the submenu $both wide, $diff pixels of its rows changed"
      edges_clear=0
      back="24,28,36"
      for dialog in h j; do
        seen "the Multiplayer menu open after Alt+M" key alt+m
        key_until "$dialog" "small_${wm}_${size}_3_dialog_$dialog" "the dialog open after ${dialog^^}" colour_not "$cx" "$cy" "$teal"
        settle "the dialog was drawn"
        shot "small_${wm}_${size}_3_dialog_$dialog"
        f="$out/small_${wm}_${size}_3_dialog_$dialog.png"
        for at in "$((x + 1)) $((y + h / 2))" "$((x + w - 2)) $((y + h / 2))" "$((x + w / 2)) $((y + 1))" \
          "$((x + w / 2)) $((y + h - 2))"; do
          # shellcheck disable=SC2086
          [ "$(pixel "$f" $at)" = "$back" ] || edges_clear=1
        done
        [ "$(pixel "$f" $((x + w / 2)) $((y + h / 2)))" != "$back" ] || edges_clear=1
        if [ "$dialog" = h ]; then keys="Down Down Down Right"; else keys="Down Down Right"; fi
        for k in $keys; do xdotool key "$k"; sleep 0.2; done
        key_until Return "small_${wm}_${size}_4_cancelled_$dialog" "the dialog closed by Return on Cancel" uncovered
      done
      sleep 1.5  # for a copy that a Host or Join would have started to show
      copies=$(xsearch --name '^Tidebreaker' | wc -l)
      ok=1
      [ "$edges_clear" = 0 ] && alive "$prog" && [ "$copies" = 1 ] && ok=0
      check "small, $wm, $size: the Host and Join dialogs lie inside the window, their Cancel reached" $ok \
        "edges $([ "$edges_clear" = 0 ] && echo clear || echo covered), $copies window(s)"
      signal TERM "$prog" || true
      ended "$prog"
    done

    # A window larger than the screen and partly off it: its dialog lies on the screen.
    folder "large_$wm"
    launch "large_$wm"
    before=$(geometry "$win")
    xdo windowsize "$win" 1800 1100
    xdo windowmove "$win" -200 -100
    wait_for "$show" "the window made larger than the screen" resized "$win" "$before" 1800 1100 moved || true
    read -r x y w h < <(geometry "$win")
    settle "the larger window was drawn"
    xdotool key alt+m
    sleep 0.4  # (the menu opens off the screen: nothing shows it)
    on_screen() {
      [ "$(pixel "$1" 683 384)" != "24,28,36" ] && [ "$(pixel "$1" 2 384)" = "24,28,36" ] &&
        [ "$(pixel "$1" 1363 384)" = "24,28,36" ] && [ "$(pixel "$1" 683 2)" = "24,28,36" ] &&
        [ "$(pixel "$1" 683 765)" = "24,28,36" ]
    }
    key_until h "large_${wm}_2_host" "the Host dialog on the screen after H" on_screen
    f="$out/large_${wm}_2_host.png"
    ok=1
    on_screen "$f" && ok=0
    check "large, $wm: the Host dialog of a window larger than the screen lies on the screen" $ok \
      "centre $(pixel "$f" 683 384), edges $(pixel "$f" 2 384) $(pixel "$f" 1363 384) $(pixel "$f" 683 2) $(pixel "$f" 683 765)"
    xdotool key Escape
    signal TERM "$prog" || true
    ended "$prog"
    stop_x
  done
fi

# ---- Keys and clicks that belong to other windows, with a window manager ----
# Another copy of the program in a folder of its own, its window put aside: the other window a
# player goes to and comes back from. Sets other and otherwin; started again when it has gone.
other_window() {
  if [ -n "${other:-}" ] && alive "$other" && [ -n "$otherwin" ] && ! window_gone "$otherwin"; then return 0; fi
  folder windows_other
  TBR_RELAUNCH_WINDOW=1000,450,300,263 launch windows_other
  other=$prog otherwin=$win
}
keyboard_in() {  # keyboard_in WIN WHAT: waits until WIN has the keyboard
  wait_for "$show" "the keyboard in $2" has_keyboard "$1" || true
}
# Alt+Tab as a player types it: Alt down, Tab, Alt up.
alt_tab() {
  xdotool keydown alt
  sleep 0.05
  xdotool key Tab
  sleep 0.05
  xdotool keyup alt
}
if section windows; then
  if ! command -v openbox >/dev/null; then
    echo "skip  keys and clicks that belong to other windows: openbox is not installed"
  elif start_x 1366x768 openbox; then
    other=""

    # Alt+Tab to another window and back, and Alt+F4 closing another window in front: the Alt
    # that went to the window manager opens no menu in the game window; the keys are the game's
    # (Return is Start and opens no dialog; the picture turns red while it is held).
    for how in alt_tab alt_f4; do
      other_window
      folder "windows_$how"
      launch "windows_$how"
      read -r x y w h < <(geometry "$win")
      bar=$((h - w * 7 / 8)) cx=$((x + w / 2)) cy=$((y + h / 2)) below=$((y + bar + 12))
      if [ "$how" = alt_tab ]; then
        what="Alt+Tab away and back"
        xdo windowactivate --sync "$win"
        keyboard_in "$win" "the game window"
        alt_tab
        keyboard_in "$otherwin" "the other window after Alt+Tab"
        alt_tab
        keyboard_in "$win" "the game window after Alt+Tab back"
      else
        what="Alt+F4 closing the window in front"
        xdo windowactivate --sync "$otherwin"
        keyboard_in "$otherwin" "the other window"
        xdotool keydown alt
        sleep 0.05
        xdotool key F4
        wait_for "$appear" "the other window closed by Alt+F4" window_gone "$otherwin" || true
        keyboard_in "$win" "the game window once the other was closed (Alt still down)"
        xdotool keyup alt
      fi
      settle "the game window had the keyboard back"
      shot "windows_${how}_1_back"
      xdotool keydown Return
      shot_until "windows_${how}_2_return_held" "the picture red while Return is held" colour_at "$cx" "$cy" "$red"
      xdotool keyup Return
      shot_until "windows_${how}_3_return_released" "the picture teal again once Return was let go" uncovered
      menu=$(menu_in "$out/windows_${how}_1_back.png")
      held=$(game_in "$out/windows_${how}_2_return_held.png") after=$(game_in "$out/windows_${how}_3_return_released.png")
      ok=1
      [ "$menu" = none ] && [ "$held" = "$red" ] && [ "$after" = "$teal" ] && alive "$prog" && ok=0
      check "windows: $what opens no menu; Return then is Start, no dialog" $ok \
        "menu $menu, picture $held while Return was held, then $after"
      signal TERM "$prog" || true
      ended "$prog"
    done

    # A key pressed in another window and held while the player clicks back on the game window,
    # past the X server's repeat delay, answers nothing in the dialog there: nothing joined or
    # hosted, the dialog stays; released, a new Return is the dialog's.
    for row in "join Return" "join KP_Enter" "host Return"; do
      read -r dialog key <<<"$row"
      other_window
      tag="windows_held_${dialog}_$key"
      folder "$tag"
      port=$((45000 + RANDOM % 1000))
      echo "net_port = $port" >"$run/settings.ini"
      launch "$tag"
      read -r x y w h < <(geometry "$win")
      cx=$((x + w / 2)) cy=$((y + h / 2))
      if [ "$dialog" = join ]; then
        xdotool key F10 j
        screen_until "the Join dialog open after F10, J" covered
        xdotool type --delay 30 "10.0.0."
        want="--join 10.0.0.7:$port"
      else
        xdotool key alt+m h
        screen_until "the Host dialog open after Alt+M, H" covered
        want="--host $port --delay 3"
      fi
      settle "the dialog was drawn"
      xdo windowactivate --sync "$otherwin"
      keyboard_in "$otherwin" "the other window"
      xdotool keydown "$key"
      xdotool mousemove --sync $((x + 20)) $((y + h - 20)) click 1  # the game window, outside the dialog
      keyboard_in "$win" "the game window after a click on it ($key held)"
      sleep 1.5  # the X server repeats a held key after 660 ms
      shot "${tag}_1_held"
      xdotool keyup "$key"
      settle "the keys were taken"
      stayed=$(alive "$prog" && echo running || echo ended)
      kept=$(sed -n 's/^last_host *= *//p' "$run/settings.ini" 2>/dev/null || true)
      [ "$dialog" = host ] || xdotool type --delay 30 "7"
      relaunch_confirmed "${tag}_2_return_again"
      ok=1
      [ "$stayed" = running ] && [ -z "$kept" ] && [ "$args" = "$want" ] && ok=0
      check "windows: $key held from another window into the ${dialog^} dialog answers nothing; Return again does" $ok \
        "$stayed after the held $key, last_host '$kept'; then '$args'"
      end_copies here
    done
    signal TERM "$other" || true
    ended "$other"

    # A box before play in a window of its own over the game window (the battery file refused):
    # its frame's close button answers it once the pointer has crossed its edge many times (the
    # game window's events wait meanwhile), and the game goes on with the keyboard.
    box_at_start windows_box_close
    read -r bx by bw bh < <(geometry "$box")
    read -r _ br bt _ < <(extents "$box")
    for _ in $(seq 8); do
      xdotool mousemove --sync $((bx + bw / 2)) $((by + bh / 2)) mousemove --sync $((bx + bw / 2)) $((by - bt - 40))
    done
    shot windows_box_close_1_box
    xdotool mousemove --sync $((bx + bw + br - 12)) $((by - bt / 2)) click 1  # its close button
    closed=1 held=""
    if [ -n "$box" ] && wait_for "$show" "the box gone after a click on its close button" window_gone "$box"; then
      closed=0
      win=$(ready_window '^Tidebreaker - native' "$prog")
      read -r gx gy gw gh < <(geometry "$win")
      xdotool keydown Right
      shot_until windows_box_close_2_right_held "the picture red while Right is held" colour_at $((gx + gw / 2)) $((gy + gh / 2)) "$red"
      xdotool keyup Right
      held=$(pixel "$out/windows_box_close_2_right_held.png" $((gx + gw / 2)) $((gy + gh / 2)))
    fi
    ok=1
    [ "$closed" = 0 ] && [ "$held" = "$red" ] && alive "$prog" && ok=0
    check "windows: a box's close button, after the pointer crossed its edge 16 times, answers it; the game goes on" $ok \
      "box '$box' $([ "$closed" = 0 ] && echo gone || echo 'still up'), picture ${held:-not looked at}"
    signal TERM "$prog" || true
    ended "$prog"

    # The game window's own close button clicked behind that box: the box stays over it and takes
    # a click on its OK, and then the program ends with status 0.
    box_at_start windows_box_behind
    win=$(find_window '^Tidebreaker - native' "$prog")
    read -r gx gy gw gh < <(geometry "$win")
    read -r _ gr gt _ < <(extents "$win")
    xdotool mousemove --sync $((gx + gw + gr - 12)) $((gy - gt / 2)) click 1  # the game window's close button
    settle "the click on the game window's close button was taken"
    shot windows_box_behind_1_closed_behind
    read -r bx by bw bh < <(geometry "$box")
    ok_at="$((bx + bw - 50)) $((by + bh - 18))"
    # shellcheck disable=SC2086
    face=$(pixel "$out/windows_box_behind_1_closed_behind.png" $ok_at)
    stayed=$([ -n "$box" ] && ! window_gone "$box" && echo up || echo gone)
    # shellcheck disable=SC2086
    xdotool mousemove --sync $ok_at click 1  # OK
    answered=1 status=running
    if [ -n "$box" ] && wait_for "$show" "the box gone after a click on its OK" window_gone "$box"; then
      answered=0
      ended "$prog"
    fi
    ok=1
    [ "$stayed" = up ] && [ "$face" != "$black" ] && [ "$answered" = 0 ] && [ "$status" = 0 ] && ok=0
    check "windows: the game window closed behind a box: the box stays, its OK takes a click, the program ends (status 0)" $ok \
      "box '$box' $stayed after the close, its OK $face; $([ "$answered" = 0 ] && echo answered || echo 'not answered'), status $status"
    signal TERM "$prog" || true
    ended "$prog"
  fi
  stop_x
fi

# ---- The file chooser at the first start ----
# Without an image installed, on a screen without a window manager where the program is the only
# client of the X server: the box asking for the image is answered by Return with the pointer in
# a corner away from where the chooser opens. The chooser opens every time, inside the screen,
# with the keyboard: the path typed (Ctrl+L, the path, Return) installs the image and the game
# starts; after a wrong file the chooser that comes again has the keyboard too. Then on an
# 800x600 screen, without and with a window manager (its panel's 32 rows kept free): the chooser
# fits the usable area.
# pick_by_keys TAG [WRONG]: sets chooser, outside (the chooser's frame past the usable area), game.
# With WRONG, the file first picked is one that is not the image: the box that says so and the one
# asking again are answered by Return, and the chooser that comes again is the one tried.
pick_by_keys() {
  folder "$1" bare
  SDL_AUDIODRIVER=dummy "$run/tidebreaker" >"$out/log_$1.txt" 2>&1 &
  prog=$!
  own "$prog"
  wait_for "$appear" "the program connected to the X server" x_client "$prog" || true
  ask=$(ready_window '^Tidebreaker$' "$prog")
  xdotool mousemove 2 $((sh - 2))
  xdotool key Return
  chooser=$(ready_window 'Pick your Tidebreaker' "$prog")
  if [ -n "${2:-}" ]; then
    head -c 1000 /dev/zero >"$work/wrong.sfc"
    seen "the chooser's location field open after Ctrl+L" key ctrl+l
    xdotool type --delay 20 "$work/wrong.sfc"
    settle "the path typed was drawn"
    xdotool key Return
    box=$(ready_window '^Tidebreaker - online play$' "$prog")
    xdotool key Return  # "That file is not Tidebreaker ..."
    [ -z "$box" ] || wait_for "$appear" "the box about the wrong file gone once answered" window_gone "$box" || true
    ask=$(ready_window '^Tidebreaker$' "$prog")
    xdotool key Return  # asked for the image again
    [ -z "$ask" ] || wait_for "$appear" "the box asking again gone once answered" window_gone "$ask" || true
    chooser=$(ready_window 'Pick your Tidebreaker' "$prog")
  fi
  shot "$1_chooser"
  outside=1
  if [ -n "$chooser" ]; then
    read -r px py pw ph < <(geometry "$chooser")
    read -r fl fr ft fb < <(extents "$chooser")
    [ $((px - fl)) -ge "$ux" ] && [ $((py - ft)) -ge "$uy" ] && [ $((px + pw + fr)) -le $((ux + uw)) ] &&
      [ $((py + ph + fb)) -le $((uy + uh)) ] && outside=0
  fi
  seen "the chooser's location field open after Ctrl+L" key ctrl+l
  xdotool type --delay 20 "$work/image.sfc"
  settle "the path typed was drawn"
  xdotool key Return
  game=$(ready_window '^Tidebreaker - native' "$prog")
  shot "$1_game"
  signal TERM "$prog" || true
  ended "$prog"
}
if section chooser; then
  opened=0 typed=0 fits=0 starts=6
  for n in $(seq $starts); do
    start_x 1366x768 none alone
    pick_by_keys "chooser_$n"
    [ -n "$chooser" ] && opened=$((opened + 1))
    [ "$outside" = 0 ] && fits=$((fits + 1))
    [ -n "$game" ] && [ -s "$run/Tidebreaker (USA) (Rev 1).sfc" ] && typed=$((typed + 1))
    stop_x
  done
  said=$(cat "$out"/log_chooser_*.txt | grep -c 'no file chooser available' || true)
  ok=1
  [ "$opened" = "$starts" ] && [ "$said" = 0 ] && ok=0
  check "chooser: with the program the X server's only client, it opens at each of $starts first starts" $ok \
    "opened $opened times; 'no file chooser available' said $said times"
  ok=1
  [ "$typed" = "$starts" ] && [ "$fits" = "$starts" ] && ok=0
  check "chooser: without a window manager it has the keyboard wherever the pointer is, and lies inside the screen" $ok \
    "the typed path installed the image $typed of $starts times; inside the screen $fits times"
  start_x 1366x768 none alone
  pick_by_keys chooser_again wrong
  ok=1
  [ -n "$chooser" ] && [ -n "$game" ] && [ -s "$run/Tidebreaker (USA) (Rev 1).sfc" ] && ok=0
  check "chooser: after a wrong file, the chooser that comes again has the keyboard too" $ok \
    "chooser '$chooser', game '$game'"
  stop_x
  for wm in none openbox; do
    if [ "$wm" = openbox ] && ! command -v openbox >/dev/null; then
      echo "skip  chooser on 800x600 with a window manager: openbox is not installed"
      continue
    fi
    start_x 800x600 "$wm" alone || { stop_x; continue; }
    pick_by_keys "chooser_800x600_$wm"
    ok=1
    [ -n "$chooser" ] && [ "$outside" = 0 ] && [ -n "$game" ] && ok=0
    check "chooser: on 800x600 ($wm) it fits the usable area ${uw}x$uh+$ux+$uy, Open and Cancel in reach" $ok \
      "chooser '$chooser' ${pw:-0}x${ph:-0}+${px:-0}+${py:-0}, frame l$fl r$fr t$ft b$fb; game '$game'"
    stop_x
  done
fi

finished=1
echo "screenshots and logs in $out"
[ "$failures" = 0 ] || { echo "x11_trial: $failures check(s) failed"; exit 1; }
echo "x11_trial: every check passed"
