#!/usr/bin/env bash
# The game on a real X server (Xvfb) twice: on the classic SDL 1.2 it is built against and
# on the SDL 1.2 compatibility layer over SDL2 that newer distributions ship. Both must
# open the same window, show the same composed frames (the splash picture with the game's
# own pointer where the mouse is) and take the same clicks.
#   sdl_compat_test.sh <game folder> <folder holding the layer's libSDL-1.2.so.0>
set -euo pipefail
game_dir=$1 compat_lib=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bounzel_compat.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb xdotool import compare convert; do
    command -v $tool >/dev/null || fail "$tool is missing (packages.txt lists it)"
done
[ -e "$compat_lib/libSDL-1.2.so.0" ] || fail "no compatibility layer in $compat_lib"

# A display of our own: the first of these that is free.
display=
for n in 95 96; do
    [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    display=:$n
    break
done
[ -n "$display" ] || fail "displays :95 and :96 are both taken"
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start on $display"

# A scratch game folder over the built one: the splash picture, the pointer sprite and
# the settings, with the log written here.
game=$scratch/game
mkdir -p "$game"
cp "$game_dir/bounzel" "$game/"
cp -r "$game_dir/cfg" "$game_dir/brand" "$game/"
ln -s "$game_dir/assets" "$game/assets"
ln -s "$game_dir/levels" "$game/levels"

capture() { import -window "$1" "$2" 2>/dev/null; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# One run: the window's size, a frame with the pointer at two places, and the frame after
# a click there (the click ends the splash).
run() {
    local name=$1; shift
    local out=$scratch/$name
    mkdir -p "$out"
    (cd "$scratch" && exec env "$@" HOME="$scratch/home-$name" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        "$game/bounzel" -delay 600 -disablearchive yes >"$out/stdout" 2>&1) &
    local pid=$!
    pids+=($pid)
    local wid
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Bounzel$' | head -n 1) || fail "$name: no window"
    xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p' >"$out/geometry"
    sleep 1
    xdotool mousemove --window "$wid" 200 150
    sleep 0.7
    capture "$wid" "$out/pointer-a.png"
    xdotool mousemove --window "$wid" 420 300
    sleep 0.7
    capture "$wid" "$out/pointer-b.png"
    xdotool click 1
    sleep 1.5
    capture "$wid" "$out/clicked.png"
    kill -TERM $pid
    wait $pid || true
    cp "$game/logs/bounzel.log" "$out/bounzel.log"
}

run classic
run compat LD_LIBRARY_PATH="$compat_lib" SDL12COMPAT_DEBUG_LOGGING=0

for name in classic compat; do
    [ "$(cat "$scratch/$name/geometry")" = "640x480" ] || fail "$name: the window is $(cat "$scratch/$name/geometry")"
done
LD_LIBRARY_PATH="$compat_lib" ldd "$game/bounzel" | grep -q "$compat_lib/libSDL-1.2.so.0" ||
    fail "the loader does not pick the compatibility layer from $compat_lib"

# The pointer is drawn where the mouse is, on both.
for name in classic compat; do
    d=$scratch/$name
    convert "$d/pointer-a.png" -crop 24x24+200+150 +repage "$d/a-at-a.png"
    convert "$d/pointer-b.png" -crop 24x24+200+150 +repage "$d/b-at-a.png"
    [ "$(differing "$d/a-at-a.png" "$d/b-at-a.png")" -gt 20 ] || fail "$name: no pointer at the mouse"
    [ "$(differing "$d/pointer-b.png" "$d/clicked.png")" -gt 1000 ] || fail "$name: the click did not end the splash"
done
# The same frames on both, pixel for pixel.
for frame in pointer-a pointer-b; do
    n=$(differing "$scratch/classic/$frame.png" "$scratch/compat/$frame.png")
    [ "$n" = 0 ] || fail "$frame: $n pixels differ between the classic library and the compatibility layer"
done
echo "classic SDL 1.2 and the compatibility layer show the same window and frames"
