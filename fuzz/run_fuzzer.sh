#!/usr/bin/env bash
# Runs one harness for a few seconds over its seed corpus. New inputs go to a scratch
# folder so the checked-in corpus stays as it is; a crash fails the test. With 0 seconds
# the corpus is only replayed.
set -euo pipefail
bin="$1"; seeds="$2"; seconds="${3:-20}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/corpus" "$scratch/artifacts"
dirs=("$scratch/corpus")
[ -d "$seeds" ] && dirs+=("$seeds")
dict=()
name="$(basename "$seeds")"
[ -f "$(dirname "$0")/dict/$name.dict" ] && dict=(-dict="$(dirname "$0")/dict/$name.dict")
# The harness's own input cap, when its source names one ("// max_len: 8192").
source="$(dirname "$0")/$(basename "$bin").cpp"
maxlen=""
[ -f "$source" ] && maxlen="$(sed -n 's|^// max_len:[ ]*||p' "$source")"
maxlen="${maxlen:-65536}"
limit=(-max_total_time="$seconds")
[ "$seconds" = 0 ] && limit=(-runs=0)
exec_status=0
"$bin" "${limit[@]}" "${dict[@]}" -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" \
    -artifact_prefix="$scratch/artifacts/" -print_final_stats=1 "${dirs[@]}" || exec_status=$?
if [ "$exec_status" -ne 0 ]; then
    for f in "$scratch"/artifacts/*; do
        [ -f "$f" ] && { echo "crashing input $f:"; od -A d -t x1 "$f" | head -40; }
    done
fi
exit "$exec_status"
