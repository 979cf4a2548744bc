#!/usr/bin/env bash
# Writes the source release, unpacks it into a scratch folder and builds the game from it
# alone: the archive must hold everything the build needs, and its game must start.
#   source_release_test.sh <checkout> <version> <source_release.cmake>
set -euo pipefail
source=$1 version=$2 script=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bounzel_release.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A tree without git history (such as an unpacked release) cannot make a release.
if ! git -C "$source" rev-parse --verify HEAD >/dev/null 2>&1; then
    echo "not a git checkout: no source release to test"
    exit 77
fi
tarball=$scratch/bounzel-$version.tar.gz
cmake -DSOURCE="$source" -DVERSION="$version" -DOUT="$tarball" -P "$script" >/dev/null 2>&1 \
    || fail "the source release could not be written"
mkdir "$scratch/unpacked"
tar -xzf "$tarball" -C "$scratch/unpacked"
tree=$scratch/unpacked/bounzel-$version
for need in run.sh test.sh packages.txt README.md CMakeLists.txt tools/install_packages.sh data/cfg \
            data/levels tools/assetgen src game tests; do
    [ -e "$tree/$need" ] || fail "the release lacks $need"
done
[ -x "$tree/run.sh" ] && [ -x "$tree/test.sh" ] || fail "run.sh and test.sh must stay executable"

# Only the game, unoptimised, to keep the test short; with ccache the second run is
# quick, as every scratch tree looks the same from its base folder.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR=$scratch/unpacked CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O0 -DBOUNZEL_BENCH=OFF \
    "${launcher[@]}" >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log" >&2; fail "configure"; }
cmake --build "$tree/build" -j2 --target bounzel >"$scratch/build.log" 2>&1 \
    || { tail -n 40 "$scratch/build.log" >&2; fail "build"; }
printed=$("$tree/build/game/bounzel" -version)
[ "$printed" = "Bounzel $version" ] || fail "the built game says '$printed'"
echo "built bounzel $version from $tarball"
