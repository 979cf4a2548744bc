#!/usr/bin/env bash
# Builds the game, stages it in build/game/ and starts it. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install_packages.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build
cmake --build build -j"$jobs"
if [ -x build/game/bounzel ]; then
    exec build/game/bounzel "$@"
else
    echo "The game executable is not built yet: only the libraries and tests exist so far."
    exit 1
fi
