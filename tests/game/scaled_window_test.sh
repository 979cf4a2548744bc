#!/usr/bin/env bash
# The game on a real X screen of 1920x1080 (Xvfb): it opens a window twice the picture's
# size, and the window shows exactly the game's own screenshot (F5) with every pixel a
# 2x2 square; Alt+Enter goes to full screen at the screen's size with the picture
# centred between black borders, and F11 comes back to the window.
# Usage: scaled_window_test.sh GAME_FOLDER. Exits 77 (skipped) without Xvfb, xdotool,
# xwd, xwininfo or ImageMagick.
set -u
game_dir=$1
for tool in Xvfb xdotool xwd xwininfo convert compare; do
    command -v "$tool" > /dev/null || { echo "no $tool: skipped"; exit 77; }
done
scratch=$(mktemp -d)
xvfb_pid=""; game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

# A game folder of our own, so the screenshot and the log land in the scratch folder.
mkdir -p "$scratch/game"
cp "$game_dir/bounzel" "$scratch/game/"
for part in assets cfg brand levels; do ln -s "$game_dir/$part" "$scratch/game/$part"; done

# A display number nobody uses.
for n in $(seq 140 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp > "$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    # Ready once it answers, not as soon as its socket appears.
    for _ in $(seq 100); do DISPLAY=":$n" xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
    DISPLAY=":$n" xdotool getdisplaygeometry > /dev/null 2>&1 && break
    kill "$xvfb_pid" 2> /dev/null
    xvfb_pid=""
done
[ -n "$xvfb_pid" ] || fail "no Xvfb could start"
export DISPLAY=":$n" SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$scratch/data"
unset SDL_VIDEODRIVER

cd "$scratch/game"
# A fresh server sometimes turns the first connections of SDL away; the game then ends at
# once, and is started again.
window=""
for attempt in 1 2 3 4 5; do
    ./bounzel -disablearchive yes -mode game -pack Fireworks -maxfps 60 > "$scratch/game.out" 2>&1 &
    game_pid=$!
    for _ in $(seq 150); do
        window=$(xdotool search --name '^Bounzel$' 2> /dev/null | head -1)
        [ -n "$window" ] && break
        kill -0 "$game_pid" 2> /dev/null || break
        sleep 0.1
    done
    [ -n "$window" ] && break
    kill "$game_pid" 2> /dev/null
    game_pid=""
    sleep 1
done
[ -n "$window" ] || fail "no window (log: $(tail -3 logs/bounzel.log 2> /dev/null))"
size() { xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
[ "$(size)" = "1280x960" ] || fail "the window is $(size), not 1280x960"

# The game's menu stands still (a frozen picture, the pointer away from its buttons), so
# the screenshot and the screen show the same frame.
sleep 2
xdotool mousemove 50 900 key Escape
sleep 2
xdotool mousemove 30 930
sleep 1
xdotool key F5
for _ in $(seq 50); do ls screenshots/*.bmp > /dev/null 2>&1 && break; sleep 0.1; done
sleep 1
shot=$(ls screenshots/*.bmp 2> /dev/null | head -1)
[ -n "$shot" ] || fail "F5 wrote no screenshot"
xwd -root | convert xwd:- -crop 1280x960+0+0 +repage "$scratch/window.png"
convert "$shot" -sample 200% "$scratch/expected.png"
differ=$(compare -metric AE "$scratch/expected.png" "$scratch/window.png" null: 2>&1)
[ "$differ" = "0" ] || fail "$differ pixels of the window differ from the screenshot enlarged twice"

# Full screen: the picture enlarged twice, centred at (320, 60), black around it.
xdotool key alt+Return
for _ in $(seq 50); do [ "$(size)" = "1920x1080" ] && break; sleep 0.1; done
[ "$(size)" = "1920x1080" ] || fail "Alt+Enter gave $(size), not full screen at 1920x1080"
# The pointer back on the picture pixel it was on in the window, so the frame is the same.
sleep 1
xdotool mousemove 350 990
sleep 1.5
xwd -root | convert xwd:- "$scratch/full.png"
convert "$scratch/full.png" -crop 1280x960+320+60 +repage "$scratch/centre.png"
differ=$(compare -metric AE "$scratch/expected.png" "$scratch/centre.png" null: 2>&1)
[ "$differ" = "0" ] || fail "$differ pixels of the full screen's picture differ"
for border in 320x1080+0+0 320x1080+1600+0 1280x60+320+0 1280x60+320+1020; do
    lit=$(convert "$scratch/full.png" -crop "$border" +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
    [ "$lit" = "0" ] || fail "the border $border is not black"
done
xdotool key F11
for _ in $(seq 50); do [ "$(size)" = "1280x960" ] && break; sleep 0.1; done
[ "$(size)" = "1280x960" ] || fail "F11 gave $(size), not the window back"
echo "window 1280x960 is the frame enlarged twice; full screen and back"
