#!/usr/bin/env bash
# A fuzz campaign: every libFuzzer harness in turn for SECONDS each, over its corpus and
# with its dictionary (fuzz/dict/<corpus>.dict). New inputs that add coverage are merged
# into fuzz/corpus/<corpus> (libFuzzer's -merge=1 keeps only those), crashing inputs are
# kept in fuzz/crashes/, and a table of executions, coverage features and crashes ends it.
#   fuzz/campaign.sh SECONDS [HARNESS...]      e.g. nice -n 19 fuzz/campaign.sh 600 level wav
# The harnesses are built in build-fuzz/ (with clang) unless BOUNZEL_FUZZ_NO_BUILD=1.
# BOUNZEL_FUZZ_RUNS=N also ends a harness once it has run N inputs, so a campaign can aim
# at a number of executions and give the time left to the next harness. Inputs are held to
# 64 KiB, or to the size a harness names in a "// max_len: N" line.
# Each harness's round is also added to fuzz/ledger.tsv (date, commit, executions, CPU
# seconds, features, crashes); a campaign goes on over several sittings, and the table of
# totals at the end says how far each harness has come over all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
TIMEFORMAT='%U %S'
seconds="${1:?usage: fuzz/campaign.sh SECONDS [HARNESS...]}"
shift
root="$PWD"
builddir="${BOUNZEL_FUZZ_BUILD:-build-fuzz}"
if [ "${BOUNZEL_FUZZ_NO_BUILD:-0}" != 1 ]; then
    CC=clang CXX=clang++ cmake -S . -B "$builddir" -DBOUNZEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$builddir" -j"$(nproc 2>/dev/null || echo 2)" >/dev/null
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for source in fuzz/fuzz_*.cpp; do
        n="$(basename "$source" .cpp)"
        names+=("${n#fuzz_}")
    done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p fuzz/crashes
table="$work/table"
printf '%-14s %14s %10s %9s %8s %8s\n' harness executions exec/s features corpus+ crashes >"$table"
failed=0
ledger="fuzz/ledger.tsv"
[ -f "$ledger" ] || printf 'date\tcommit\tharness\texecutions\tcpu_seconds\tfeatures\tcrashes\n' >"$ledger"
commit="$(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
for name in "${names[@]}"; do
    bin="$builddir/fuzz/fuzz_$name"
    [ -x "$bin" ] || { echo "no harness $bin" >&2; failed=1; continue; }
    # A twin harness reads another one's corpus ("// corpus: level").
    corpus="$(sed -n 's|^// corpus:[ ]*||p' "fuzz/fuzz_$name.cpp")"
    corpus="${corpus:-$name}"
    mkdir -p "fuzz/corpus/$corpus"
    dict=()
    [ -f "fuzz/dict/$corpus.dict" ] && dict=(-dict="fuzz/dict/$corpus.dict")
    # A harness may hold its inputs nearer the size of the real files ("// max_len: 8192"):
    # past that, longer inputs only slow each run without reaching new code.
    maxlen="$(sed -n 's|^// max_len:[ ]*||p' "fuzz/fuzz_$name.cpp")"
    maxlen="${maxlen:-65536}"
    fresh="$work/$name.new"
    artifacts="$work/$name.artifacts"
    log="$work/$name.log"
    mkdir -p "$fresh" "$artifacts"
    : >"$log"
    before=$(ls "fuzz/corpus/$corpus" | wc -l)
    # libFuzzer stops at the first crash; the run goes on from where it was until the
    # time is used, so one crash does not end the campaign for that harness.
    executions=0
    start=$SECONDS
    while :; do
        left=$((seconds - (SECONDS - start)))
        [ "$left" -gt 0 ] || break
        limit=()
        if [ -n "${BOUNZEL_FUZZ_RUNS:-}" ]; then
            [ "$executions" -lt "$BOUNZEL_FUZZ_RUNS" ] || break
            limit=(-runs=$((BOUNZEL_FUZZ_RUNS - executions)))
        fi
        status=0
        # CPU time, not wall time: a harness sharing the machine still gets its CPU
        # counted. Bash's own timer reports the child's user and system seconds.
        { time "$bin" "${limit[@]}" -max_total_time="$left" -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" "${dict[@]}" \
            -artifact_prefix="$artifacts/" -print_final_stats=1 "$fresh" "fuzz/corpus/$corpus" \
            >>"$log" 2>&1 || status=$?; } 2>>"$work/$name.cpu"
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
        executions=$((executions + ${runs:-0}))
        # Each round's stats line is counted once.
        sed -i 's/^stat::number_of_executed_units:/counted::number_of_executed_units:/' "$log"
        [ "$status" -eq 0 ] && break
        [ "$(ls "$artifacts" | wc -l)" -ge 20 ] && break
    done
    elapsed=$((SECONDS - start))
    features=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    crashes=0
    for f in "$artifacts"/*; do
        [ -f "$f" ] || continue
        crashes=$((crashes + 1))
        cp "$f" "fuzz/crashes/${name}-$(basename "$f")"
        echo "== $name: $(basename "$f") kept as fuzz/crashes/${name}-$(basename "$f")"
        grep -m1 -A12 'ERROR: \|runtime error\|deadly signal\|timeout after' "$log" || true
    done
    [ "$crashes" -eq 0 ] || failed=1
    # Only inputs that add coverage to the corpus join it, each under its content hash.
    "$bin" -merge=1 -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" -artifact_prefix="$artifacts/merge-" \
        "fuzz/corpus/$corpus" "$fresh" \
        >"$work/$name.merge" 2>&1 || echo "merge for $name failed (see below)" >&2
    after=$(ls "fuzz/corpus/$corpus" | wc -l)
    rate=$((executions / (elapsed > 0 ? elapsed : 1)))
    printf '%-14s %14d %10d %9s %8d %8d\n' "$name" "$executions" "$rate" "${features:-?}" $((after - before)) "$crashes" \
        | tee -a "$table"
    cpu=$elapsed
    [ -f "$work/$name.cpu" ] && cpu=$(awk '{ t += $1 + $2 } END { printf "%d", t }' "$work/$name.cpu")
    printf '%s\t%s\t%s\t%d\t%d\t%s\t%d\n' "$(date -u +%F)" "$commit" "$name" "$executions" "$cpu" \
        "${features:-?}" "$crashes" >>"$ledger"
done
echo
cat "$table"
echo
echo "All sittings so far ($ledger):"
awk -F'\t' 'NR > 1 { runs[$3] += $4; cpu[$3] += $5; crash[$3] += $7; if (!($3 in seen)) { seen[$3] = 1; order[++n] = $3 } }
    END { printf "%-14s %14s %12s %8s\n", "harness", "executions", "cpu_seconds", "crashes"
          for (i = 1; i <= n; ++i) printf "%-14s %14d %12d %8d\n", order[i], runs[order[i]], cpu[order[i]], crash[order[i]] }' "$ledger"
exit $failed
