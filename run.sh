#!/usr/bin/env bash
# Builds the game, stages it in build/game/ and starts it from there. Arguments go to the
# game, for example: ./run.sh -mode game -pack tutorial
set -euo pipefail
cd "$(dirname "$0")"
./tools/install_packages.sh
. ./tools/compiler_cache.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build "${cache_args[@]}"
# Only what the game needs (the executable, its staged folder and the generated assets):
# the tests and benchmarks are ./test.sh's business.
cmake --build build -j"$jobs" --target bounzel bounzel_game_folder game_assets
exec build/game/bounzel "$@"
