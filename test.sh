#!/usr/bin/env bash
# Builds everything and runs every test headless. Exits non-zero on any failure.
#   BOUNZEL_SANITIZE=1 ./test.sh   builds and tests with AddressSanitizer (leak checking on) +
#                                  UBSan in build-asan/; every process the tests start, the
#                                  game's runs included, writes its reports to
#                                  build-asan/sanitizer/, and any report fails the run
#   ./test.sh --soak MINUTES       builds build-asan/ and runs ./soak.sh on it instead of the
#                                  tests: every pack level's proof demo shown in turn
#   BOUNZEL_SANITIZE=thread ./test.sh   builds with clang and tests with ThreadSanitizer in
#                                  build-tsan/ (no fuzz harnesses, no benchmarks)
#   BOUNZEL_FUZZ_SECONDS=N         how long each fuzz harness runs (default 20)
set -euo pipefail
cd "$(dirname "$0")"
soak=""
if [ "${1:-}" = "--soak" ]; then
    soak="${2:?usage: ./test.sh --soak MINUTES}"
    export BOUNZEL_SANITIZE=1
fi
./tools/install_packages.sh
. ./tools/compiler_cache.sh

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs=$(nproc 2>/dev/null || echo 2)

sanitize=${BOUNZEL_SANITIZE:-0}
builddir=build
extra=()
case "$sanitize" in
    0) ;;
    1)
        builddir=build-asan
        extra+=(-DBOUNZEL_SANITIZE=ON -DBOUNZEL_BENCH=OFF)
        ;;
    thread)
        builddir=build-tsan
        extra+=(-DBOUNZEL_TSAN=ON -DBOUNZEL_BENCH=OFF)
        # A program that made a report exits with 66, so its test fails.
        export CC=clang CXX=clang++
        ;;
    *)
        echo "BOUNZEL_SANITIZE must be 1 (AddressSanitizer) or thread (ThreadSanitizer), not '$sanitize'" >&2
        exit 2
        ;;
esac
cmake -S . -B "$builddir" "${extra[@]}" "${cache_args[@]}"
cmake --build "$builddir" -j"$jobs"
[ -z "$soak" ] || exec ./soak.sh "$builddir" "$soak"
status=0
reports=""
if [ "$sanitize" = 1 ]; then
    # Reports go to files: a run of the game inside a test sends its output nowhere, and
    # its exit status alone could not tell a leak from an expected failure.
    reports="$PWD/$builddir/sanitizer"
    rm -rf "$reports"
    mkdir -p "$reports"
    export ASAN_OPTIONS="detect_leaks=1:log_path=$reports/asan"
    export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
fi
(cd "$builddir" && ctest --output-on-failure -j"$jobs") || status=1
if [ -n "$reports" ]; then
    if ls "$reports"/* >/dev/null 2>&1; then
        echo "Sanitizer reports:"
        for f in "$reports"/*; do echo "== $f"; head -60 "$f"; done
        status=1
    else
        echo "Sanitizer run: no reports (address, leak and undefined-behaviour checks)"
    fi
fi

# The libFuzzer harnesses need clang; each gets a short run on its seed corpus.
if [ "$sanitize" != "0" ]; then
    echo "Sanitizer run: the fuzz harnesses run in the normal ./test.sh"
elif command -v clang++ >/dev/null 2>&1; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DBOUNZEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cache_args[@]}"
    cmake --build build-fuzz -j"$jobs"
    (cd build-fuzz && ctest --output-on-failure -j"$jobs") || status=1
else
    echo "clang++ not found: fuzz harnesses skipped"
fi
exit $status
