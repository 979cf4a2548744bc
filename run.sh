#!/usr/bin/env bash
# Builds the game, stages it in build/game/ and starts it from there. Arguments go to the
# game, for example: ./run.sh -mode game -pack tutorial
set -euo pipefail
cd "$(dirname "$0")"
./tools/install_packages.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build
cmake --build build -j"$jobs"
exec build/game/bounzel "$@"
