#!/usr/bin/env bash
# The game on a real X server (Xvfb) twice: on the classic SDL 1.2 it is built against and
# on the SDL 1.2 compatibility layer over SDL2 that newer distributions ship. Both must
# open the same window, show the same composed frames (the splash picture with the game's
# own pointer where the mouse is) and take the same clicks, at scale 1 and at scale 2,
# where the window must show the scale-1 frame with every pixel made a 2x2 square (no
# smoothing filter from the layer) and the pointer must map back to the same picture pixel.
#   sdl_compat_test.sh <game folder> <folder holding the layer's libSDL-1.2.so.0>
set -euo pipefail
game_dir=$(cd "$1" && pwd) compat_lib=$2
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

# A display of our own: the first free number where an Xvfb starts and answers (a
# socket left by a server that died, or a server still going away, is passed over).
display=
for n in $(seq 200 239); do
    [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do DISPLAY=:$n xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
    if DISPLAY=:$n xdotool getdisplaygeometry >/dev/null 2>&1; then
        pids+=($xvfb)
        display=:$n
        break
    fi
    kill $xvfb 2>/dev/null
    wait $xvfb 2>/dev/null || true
done
[ -n "$display" ] || fail "no Xvfb could start on a free display"
export DISPLAY=$display

# A scratch game folder over the built one: the splash picture, the pointer sprite and
# the settings, with the log written here.
game=$scratch/game
mkdir -p "$game"
cp "$game_dir/bounzel" "$game/"
cp -r "$game_dir/cfg" "$game_dir/brand" "$game/"
ln -s "$game_dir/assets" "$game/assets"
ln -s "$game_dir/levels" "$game/levels"

capture() { import -window "$1" "$2" 2>/dev/null; }
# How many pixels differ, as a whole number (compare prints large counts as 1.2e+06).
differing() { { compare -metric AE "$1" "$2" null: 2>&1 || true; } | awk '{ printf "%d", $1 }'; }

# One run at a scale: the window's size, a frame with the pointer at two places of the
# picture, and the frame after a click there (the click ends the splash).
run() {
    local name=$1 scale=$2; shift 2
    local out=$scratch/$name-$scale
    mkdir -p "$out"
    (cd "$scratch" && exec env "$@" HOME="$scratch/home-$name" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        "$game/bounzel" -delay 600 -disablearchive yes -scale "$scale" >"$out/stdout" 2>&1) &
    local pid=$!
    pids+=($pid)
    local wid
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Bounzel$' | head -n 1) || fail "$name: no window"
    xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p' >"$out/geometry"
    sleep 1
    xdotool mousemove --window "$wid" $((200 * scale)) $((150 * scale))
    sleep 0.7
    capture "$wid" "$out/pointer-a.png"
    xdotool mousemove --window "$wid" $((420 * scale)) $((300 * scale))
    sleep 0.7
    capture "$wid" "$out/pointer-b.png"
    xdotool click 1
    sleep 1.5
    capture "$wid" "$out/clicked.png"
    kill -TERM $pid
    wait $pid || true
}

# ldd's whole answer first: "ldd | grep -q" under pipefail fails whenever grep stops
# reading before ldd has finished writing.
libraries=$(LD_LIBRARY_PATH="$compat_lib" ldd "$game/bounzel")
grep -q "$compat_lib/libSDL-1.2.so.0" <<<"$libraries" ||
    fail "the loader does not pick the compatibility layer from $compat_lib"
# Under AddressSanitizer the layer's runs skip the leak check: the layer loads SDL 2,
# which loads X libraries of its own and unloads them at exit, so what they keep shows
# as leaks from an unknown module that no suppression can name. The classic runs check
# the same game code for leaks.
for scale in 1 2; do
    run classic $scale
    run compat $scale LD_LIBRARY_PATH="$compat_lib" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
done

for scale in 1 2; do
    for name in classic compat; do
        d=$scratch/$name-$scale
        [ "$(cat "$d/geometry")" = "$((640 * scale))x$((480 * scale))" ] ||
            fail "$name at scale $scale: the window is $(cat "$d/geometry")"
        # The pointer is drawn where the mouse is, and a click ends the splash.
        convert "$d/pointer-a.png" -crop $((24 * scale))x$((24 * scale))+$((200 * scale))+$((150 * scale)) +repage "$d/a.png"
        convert "$d/pointer-b.png" -crop $((24 * scale))x$((24 * scale))+$((200 * scale))+$((150 * scale)) +repage "$d/b.png"
        [ "$(differing "$d/a.png" "$d/b.png")" -gt 20 ] || fail "$name at scale $scale: no pointer at the mouse"
        [ "$(differing "$d/pointer-b.png" "$d/clicked.png")" -gt 1000 ] ||
            fail "$name at scale $scale: the click did not end the splash"
    done
    # The same frames on both, pixel for pixel.
    for frame in pointer-a pointer-b; do
        n=$(differing "$scratch/classic-$scale/$frame.png" "$scratch/compat-$scale/$frame.png")
        [ "$n" = 0 ] || fail "$frame at scale $scale: $n pixels differ between the classic library and the layer"
    done
done
# Scale 2 is scale 1 with every pixel doubled, the pointer on the same picture pixel.
for name in classic compat; do
    for frame in pointer-a pointer-b; do
        convert "$scratch/$name-1/$frame.png" -scale 200% "$scratch/$name-1/$frame-doubled.png"
        n=$(differing "$scratch/$name-1/$frame-doubled.png" "$scratch/$name-2/$frame.png")
        [ "$n" = 0 ] || fail "$name: $frame at scale 2 differs from scale 1 doubled in $n pixels"
    done
done
echo "classic SDL 1.2 and the compatibility layer show the same window and frames"
