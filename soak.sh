#!/usr/bin/env bash
# The soak run: one game process, built with AddressSanitizer, shows the proof demo of
# every pack level in turn (data/levels/<pack>/proofs) headless with the whole drawing
# path, for MINUTES minutes, and is then ended by a termination signal as a player's
# session would be. It fails when the resident size at the end is more than 5% above the
# size after the first minute, when the object report at the end of the log is not empty,
# when the sanitizer reports anything (leaks included), or when the run ends early.
#   ./soak.sh BUILD_DIR MINUTES      (./test.sh --soak MINUTES builds build-asan and runs it)
set -euo pipefail
cd "$(dirname "$0")"
build="${1:?usage: soak.sh BUILD_DIR MINUTES}"
minutes="${2:?usage: soak.sh BUILD_DIR MINUTES}"
[[ "$minutes" =~ ^[0-9]+$ ]] && [ "$minutes" -ge 2 ] || { echo "MINUTES must be a whole number of at least 2" >&2; exit 2; }
levelproof="$build/tools/levelproof/levelproof"
[ -x "$build/game/bounzel" ] && [ -x "$levelproof" ] || { echo "build $build first (game and levelproof)" >&2; exit 2; }

work="$(mktemp -d)"
game=""
cleanup() {
    [ -n "$game" ] && kill -KILL "$game" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A copy of the game folder, so the soak's log and settings are its own.
cp -r "$build/game" "$work/game"
rm -rf "$work/game/logs"
mkdir -p "$work/shows" "$work/xdg" "$work/sanitizer"
shows=()
for level in data/levels/*/*.bzlevel; do
    pack="$(basename "$(dirname "$level")")"
    stem="$(basename "$level" .bzlevel)"
    proof="$(dirname "$level")/proofs/$stem.bzdemo"
    [ -f "$proof" ] || continue
    out="$work/shows/$pack-$stem.bzdemo"
    "$levelproof" archive "$level" "$proof" "$out" 2>/dev/null
    shows+=("$out")
done
[ ${#shows[@]} -gt 0 ] || { echo "no proof demos under data/levels/*/proofs" >&2; exit 1; }
echo "soak: ${#shows[@]} proof demos, $minutes minutes"

rss() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$1/status" 2>/dev/null; }

# AddressSanitizer keeps freed memory aside (256 MB by default) to catch late uses; that
# store filling up would read as growth, so it is kept small enough to fill in the first
# minute.
env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/xdg" \
    ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=16:log_path=$work/sanitizer/report" UBSAN_OPTIONS="print_stacktrace=1:log_path=$work/sanitizer/report" \
    "$work/game/bounzel" "${shows[@]}" >"$work/stdout" 2>&1 &
game=$!

status=0
first=""
last=""
printf '%8s %12s\n' minute "RSS (kB)"
for ((minute = 1; minute <= minutes; ++minute)); do
    sleep 60
    if ! kill -0 "$game" 2>/dev/null; then
        echo "soak: the game ended by itself in minute $minute" >&2
        status=1
        break
    fi
    last="$(rss "$game")"
    [ -n "$first" ] || first="$last"
    printf '%8d %12s\n' "$minute" "$last"
done

kill -TERM "$game" 2>/dev/null || true
exit_code=0
wait "$game" || exit_code=$?
game=""
log="$work/game/logs/bounzel.log"
shown=$(grep -c "^Showing demo " "$log" 2>/dev/null || true)

if [ "$status" -eq 0 ]; then
    growth=$(( (last - first) * 1000 / first ))
    echo "soak: RSS after the first minute ${first} kB, at the end ${last} kB ($((growth / 10)).$((growth % 10))%)"
    if [ "$last" -gt $((first + first / 20)) ]; then
        echo "soak: memory grew more than 5%" >&2
        status=1
    fi
fi
echo "soak: exit code $exit_code; $shown demos shown after the first"
# Ending on the signal is a normal end; a status above 128 is a death by a signal.
if [ "$exit_code" -ge 128 ] || [ "$shown" -lt 1 ]; then
    echo "soak: the run did not end cleanly or never went on to a second demo" >&2
    status=1
fi
# The object report is empty when nothing comes between its head and its end.
report="$(tr -d '\r' <"$log" | sed -n '/^\*\*\* Dumping Objects \*\*\*$/,/^Ending object dump$/p')"
if [ "$(printf '%s\n' "$report" | wc -l)" -ne 2 ]; then
    echo "soak: objects left at the end:" >&2
    printf '%s\n' "$report" | head -40 >&2
    status=1
else
    echo "soak: object report empty"
fi
if ls "$work"/sanitizer/report* >/dev/null 2>&1; then
    echo "soak: sanitizer reports:" >&2
    cat "$work"/sanitizer/report* | head -80 >&2
    status=1
else
    echo "soak: no sanitizer reports (leak check included)"
fi
exit $status
