#!/usr/bin/env bash
# Unpacks Debian's SDL 1.2 compatibility layer (libsdl1.2-compat, over SDL2) into a
# private folder, so the game can be tried on it beside the classic SDL 1.2 it is built
# against: the two cannot be installed together. Fetched once; later runs reuse it.
#   fetch_sdl12_compat.sh <folder>     prints the folder holding libSDL-1.2.so.0
set -euo pipefail
folder=$1
lib_dir=$folder/root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -dumpmachine)/sdl12-compat
if [ ! -e "$lib_dir/libSDL-1.2.so.0" ]; then
    mkdir -p "$folder/download"
    # apt-get download writes into the current folder.
    (cd "$folder/download" && rm -f ./*.deb &&
        { apt-get download libsdl1.2-compat >/dev/null 2>&1 ||
          { apt-get update >/dev/null 2>&1 && apt-get download libsdl1.2-compat >/dev/null 2>&1; }; }) || {
        echo "could not download libsdl1.2-compat" >&2
        exit 1
    }
    rm -rf "$folder/root"
    dpkg -x "$folder"/download/libsdl1.2-compat_*.deb "$folder/root"
fi
[ -e "$lib_dir/libSDL-1.2.so.0" ] || { echo "libsdl1.2-compat holds no libSDL-1.2.so.0 in $lib_dir" >&2; exit 1; }
echo "$lib_dir"
