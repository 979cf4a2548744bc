#!/usr/bin/env bash
# Builds everything and runs every test headless. Exits non-zero on any failure.
#   BOUNZEL_SANITIZE=1 ./test.sh   builds and tests with AddressSanitizer + UBSan in build-asan/
#   BOUNZEL_SANITIZE=thread ./test.sh   builds with clang and tests with ThreadSanitizer in
#                                  build-tsan/ (no fuzz harnesses, no benchmarks)
#   BOUNZEL_FUZZ_SECONDS=N         how long each fuzz harness runs (default 20)
set -euo pipefail
cd "$(dirname "$0")"
./tools/install_packages.sh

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
cmake -S . -B "$builddir" "${extra[@]}"
cmake --build "$builddir" -j"$jobs"
status=0
(cd "$builddir" && ctest --output-on-failure -j"$jobs") || status=1

# The libFuzzer harnesses need clang; each gets a short run on its seed corpus.
if [ "$sanitize" != "0" ]; then
    echo "Sanitizer run: the fuzz harnesses run in the normal ./test.sh"
elif command -v clang++ >/dev/null 2>&1; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DBOUNZEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build-fuzz -j"$jobs"
    (cd build-fuzz && ctest --output-on-failure -j"$jobs") || status=1
else
    echo "clang++ not found: fuzz harnesses skipped"
fi
exit $status
