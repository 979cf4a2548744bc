#!/usr/bin/env bash
# Installs the game into a scratch prefix, makes the prefix read-only and starts the
# installed game headless: it must find its data through the installed layout, write its
# log and archives to the player's folders and leave the prefix exactly as installed.
# The menu entry and the metainfo must pass the desktop's validators.
#   install_test.sh <build folder>
set -euo pipefail
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bounzel_install.XXXXXX")
cleanup() { chmod -R u+w "$scratch" 2>/dev/null || true; rm -rf "$scratch"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

game=$prefix/games/bounzel
data=$prefix/share/games/bounzel
[ -x "$game" ] || fail "no executable in games/"
for folder in cfg brand assets levels; do [ -d "$data/$folder" ] || fail "no $folder/ in share/games/bounzel"; done
for size in 48 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/bounzel.png
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    # The PNG header's width, as four big-endian bytes at offset 16.
    width=$(od -An -tu1 -j16 -N4 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
    [ "$width" = "$size" ] || fail "the ${size}x${size} icon is $width pixels wide"
done
# The scalable icon, drawn by another renderer, shows the picture of the 256 one.
svg=$prefix/share/icons/hicolor/scalable/apps/bounzel.svg
rsvg-convert -w 256 -h 256 "$svg" -o "$scratch/svg.png" || fail "the scalable icon does not render"
# compare's status says only whether the pictures differ at all; the measure is printed.
error=$({ compare -metric RMSE "$scratch/svg.png" "$prefix/share/icons/hicolor/256x256/apps/bounzel.png" null: 2>&1 ||
          true; } | sed -n 's/.*(\(.*\)).*/\1/p')
awk -v e="$error" 'BEGIN { exit !(e != "" && e < 0.03) }' || fail "the SVG and the PNG icon differ (RMSE $error)"
grep -q '^\.TH BOUNZEL 6' "$prefix/share/man/man6/bounzel.6" || fail "no manual page in section 6"
grep -q -- '-maxfps' "$prefix/share/man/man6/bounzel.6" || fail "the manual page lacks the usage text"

desktop-file-validate "$prefix/share/applications/io.varnhold.Bounzel.desktop" || fail "desktop file"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/io.varnhold.Bounzel.metainfo.xml" \
    || fail "metainfo"

# Nothing may change under the prefix: its listing with sizes and times, before and after.
chmod -R a-w "$prefix"
listing() { (cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort); }
before=$(listing)

home=$scratch/home
mkdir -p "$home" "$scratch/elsewhere"
# A level of a shipped pack (assets and levels both loaded), ended after a few seconds
# the way a closing session ends it.
run() {
    (cd "$scratch/elsewhere" && env -i PATH="$PATH" HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout --preserve-status -k 60 -s TERM 3 "$game" -mode game -pack Crossroads >/dev/null 2>&1)
}
status=0
run || status=$?
[ "$status" = 1 ] || fail "the run ended with status $status, not 1"
[ "$(listing)" = "$before" ] || { diff <(echo "$before") <(listing) >&2 || true; fail "the run wrote under the prefix"; }

log=$home/.local/state/Varnhold/Bounzel/logs/bounzel.log
[ -f "$log" ] || fail "no log in ~/.local/state/Varnhold/Bounzel/logs"
grep -q $'^Exit code: 1\r$' "$log" || fail "the log does not end the run normally"
grep -q "Could not\|could not be mounted" "$log" && fail "the log shows a failure: $(grep 'Could not\|could not be mounted' "$log")"
cache=$home/.cache/Varnhold/Bounzel
for archive in assets.bz levels.bz; do
    [ -s "$cache/$archive" ] || fail "no $archive built in ~/.cache/Varnhold/Bounzel"
done
[ -f "$home/.local/share/Varnhold/Bounzel/hiscores.cfg" ] || fail "no high scores in ~/.local/share"

# A second start finds the archive built and does not build it again.
touch -d '2001-01-01' "$cache/assets.bz"
run || true
[ "$(stat -c %Y "$cache/assets.bz")" = "$(date -d 2001-01-01 +%s)" ] || fail "the second start built assets.bz again"
echo "installed game ran read-only from $prefix"
