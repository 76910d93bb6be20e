#!/usr/bin/env bash
# The game window tried in a real X server (Xvfb), as a new user meets it: on 1366x768 and
# 1280x1024 screens, without a window manager and with one (openbox, keeping 32 pixels at the
# top for a panel):
#   - the window and its frame lie inside the usable area, title and menu bar on screen, at
#     1024x896 below the bar where that fits, else at a whole multiple of 256x224;
#   - Escape with the Multiplayer menu open closes the menu and the game runs on;
#   - Alt+Return twice gives back the same window and the same picture;
#   - Escape with no menu open ends the program with status 0;
#   - a copy hosting on 127.0.0.1, moved and resized by the player, that leaves through the
#     Multiplayer menu starts again with its window at the same place and size;
#   - without a sound device the game plays on and its title says "no sound".
# The program is built to accept the tests' synthetic image (a teal picture). Screenshots of
# every step land in OUT. Prints one line per check; exits 1 when any failed.
# Needs: xvfb xdotool imagemagick x11-utils, and openbox for the window-manager runs
#   (apt-get install -y xvfb xdotool imagemagick x11-utils openbox).
# Usage: tools/x11_trial.sh [OUT]        (default: build-x11/trial)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-x11/trial}
mkdir -p "$out"
work=$(mktemp -d)
failures=0
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

check() {  # check NAME CONDITION-STATUS DETAIL
  if [ "$2" = 0 ]; then echo "ok    $1"; else echo "FAIL  $1 ($3)"; failures=$((failures + 1)); fi
}

for tool in Xvfb xdotool xwininfo xprop convert compare; do
  command -v "$tool" >/dev/null || { echo "x11_trial: $tool is missing (see the usage above)"; exit 2; }
done

# The synthetic image and a program that accepts it.
cmake -S "$root" -B "$root/build-tests" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-tests" --target fe_image -j"$(nproc)" >/dev/null
crc=$("$root/build-tests/tests/fe_image" "$work/image.sfc" 3de0)
cmake -S "$root" -B "$root/build-x11" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTDB_ROM_CRC="$crc" -DTDB_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-x11" --target tidebreaker -j"$(nproc)" >/dev/null

cat >"$work/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>32</top><bottom>0</bottom><left>0</left><right>0</right></margins>
</openbox_config>
EOF

# Client geometry "x y w h" of window $1.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
alive() { kill -0 "$1" 2>/dev/null; }

for screen in 1366x768 1280x1024; do
  for wm in none openbox; do
    if [ "$wm" = openbox ] && ! command -v openbox >/dev/null; then
      echo "skip  $screen with a window manager: openbox is not installed"
      continue
    fi
    tag="${screen}_$wm"
    exec {fd}>"$work/display"
    Xvfb -displayfd "$fd" -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    pids+=("$xvfb")
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    exec {fd}>&-
    export DISPLAY=":$(cat "$work/display")"
    sw=${screen%x*} sh=${screen#*x}
    ux=0 uy=0 uw=$sw uh=$sh
    if [ "$wm" = openbox ]; then
      openbox --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
      pids+=("$!")
      for _ in $(seq 50); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && break; sleep 0.1; done
      read -r ux uy uw uh < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{print $1, $2, $3, $4}')
    fi

    run="$work/run_$tag"
    mkdir -p "$run"
    cp "$root/build-x11/tidebreaker" "$run/"
    cp "$work/image.sfc" "$run/Tidebreaker (USA) (Rev 1).sfc"
    SDL_AUDIODRIVER=dummy "$run/tidebreaker" >"$out/log_$tag.txt" 2>&1 &
    prog=$!
    pids+=("$prog")
    win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tidebreaker' | head -1)
    sleep 2  # placed once the menu bar is attached
    read -r x y w h < <(geometry "$win")
    fl=0 fr=0 ft=0 fb=0
    if extents=$(xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null) && [[ $extents == *=* ]]; then
      read -r fl fr ft fb < <(echo "${extents#*= }" | sed 's/,//g')
    fi
    import -window root "$out/${tag}_1_start.png"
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

    teal=$(pixel "$out/${tag}_1_start.png" $((x + w / 2)) $((y + h / 2)))
    xdotool mousemove --sync $((x + 20)) $((y + bar / 2)) click 1
    sleep 0.7
    import -window root "$out/${tag}_2_menu_open.png"
    xdotool mousemove --sync $((x + w / 2)) $((y + h / 2))
    under=$(pixel "$out/${tag}_2_menu_open.png" $((x + 40)) $((y + bar + 12)))
    opened=1
    [ "$under" != "$teal" ] && opened=0
    check "$tag: a click on Multiplayer opens the menu" $opened "the picture shows through: $under"
    xdotool key Escape
    sleep 0.7
    import -window root "$out/${tag}_3_menu_closed.png"
    closed=1
    alive "$prog" && [ "$(pixel "$out/${tag}_3_menu_closed.png" $((x + 40)) $((y + bar + 12)))" = "$teal" ] && closed=0
    check "$tag: Escape closes the menu and the game runs on" $closed "$(tail -1 "$out/log_$tag.txt")"

    convert "$out/${tag}_3_menu_closed.png" -crop "${w}x${h}+$x+$y" +repage "$work/before.png"
    xdotool keydown alt key Return keyup alt
    sleep 1.2
    import -window root "$out/${tag}_4_full_screen.png"
    xdotool keydown alt key Return keyup alt
    sleep 1.2
    import -window root "$out/${tag}_5_full_screen_left.png"
    read -r x2 y2 w2 h2 < <(geometry "$win")
    convert "$out/${tag}_5_full_screen_left.png" -crop "${w}x${h}+$x+$y" +repage "$work/after.png"
    diff=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
    same=1
    [ "$x2 $y2 $w2 $h2" = "$x $y $w $h" ] && [ "$diff" = 0 ] && same=0
    check "$tag: after Alt+Return twice the same window and picture" $same "client ${w2}x${h2}+$x2+$y2, $diff pixels differ"

    xdotool key Escape
    status=1
    for _ in $(seq 100); do alive "$prog" || break; sleep 0.1; done
    if ! alive "$prog"; then wait "$prog" && status=0 || status=$?; fi
    check "$tag: Escape with no menu open ends the program with status 0" $status "status $status"

    # The player moves and resizes a hosting copy, then leaves: the new copy opens there.
    SDL_AUDIODRIVER=dummy "$run/tidebreaker" --host $((47000 + RANDOM % 1000)) --loopback >"$out/log_${tag}_leave.txt" 2>&1 &
    prog=$!
    pids+=("$prog")
    win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tidebreaker - native - hosting' | head -1)
    sleep 2
    xdotool windowsize "$win" 600 545
    xdotool windowmove "$win" $((ux + 40)) $((uy + 60))
    sleep 1
    read -r x y w h < <(geometry "$win")
    xdotool mousemove --sync $((x + 20)) $((y + 10)) click 1
    sleep 0.7
    import -window root "$out/${tag}_6_moved_menu_open.png"
    xdotool mousemove --sync $((x + 80)) $((y + 78)) click 1  # "Leave and play offline"
    new=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tidebreaker - native$' | head -1)
    sleep 2
    read -r x2 y2 w2 h2 < <(geometry "$new")
    import -window root "$out/${tag}_7_relaunched.png"
    kept=1
    [ "$x2 $y2 $w2 $h2" = "$x $y $w $h" ] && kept=0
    check "$tag: after Leave the new window is where the player had put it" $kept "${w}x$h+$x+$y before, ${w2}x$h2+$x2+$y2 after"
    xdotool key Escape
    sleep 1.5

    # No sound device: the game plays on, and the title says so.
    SDL_AUDIODRIVER=no-such-driver "$run/tidebreaker" >"$out/log_${tag}_silent.txt" 2>&1 &
    prog=$!
    pids+=("$prog")
    silent=1
    timeout 20 xdotool search --sync --onlyvisible --name '^Tidebreaker - native - no sound$' >/dev/null && alive "$prog" && silent=0
    sleep 1
    import -window root "$out/${tag}_8_no_sound.png"
    check "$tag: without a sound device the game plays on, titled \"no sound\"" $silent "$(head -1 "$out/log_${tag}_silent.txt")"
    xdotool key Escape
    sleep 1
    kill "$xvfb" 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    pids=()
    sleep 0.5
  done
done

echo "screenshots and logs in $out"
[ "$failures" = 0 ] || { echo "x11_trial: $failures check(s) failed"; exit 1; }
echo "x11_trial: every check passed"
