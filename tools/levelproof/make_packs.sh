#!/usr/bin/env bash
# Rebuilds the shipped level packs in data/levels/ from their sources in levels/ beside
# this script: each level from its picture, each proof (and each tutorial level's
# demonstration) from its plan, every one checked by levelproof: won, not won without
# input, slack of at least 25 ticks, and the same plan winning under other seeds when the
# level draws random numbers. A level's kid proof comes from "<stem>.kid.plan" when there
# is one, else from its plan. Exits non-zero when any check fails.
#
#   tools/levelproof/make_packs.sh [BUILD_DIR]     (default: build; needs levelproof,
#                                                   assetgen and the generated assets)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
levelproof=$build/tools/levelproof/levelproof
assetgen=$build/tools/assetgen/assetgen
assets=$build/game/assets
for tool in "$levelproof" "$assetgen"; do
    [ -x "$tool" ] || { echo "make_packs: build $tool first" >&2; exit 2; }
done

status=0
for source in "$here"/levels/*/; do
    pack=$(basename "$source")
    out=$root/data/levels/$pack
    rm -rf "$out"
    mkdir -p "$out/proofs"
    cp "$source/pack.cfg" "$out/pack.cfg"
    tutorial=no
    grep -Eiq '^[[:space:]]*tutorial=[[:space:]]*(yes|true)' "$source/pack.cfg" && tutorial=yes
    for picture in "$source"*.picture; do
        stem=$(basename "$picture" .picture)
        level=$out/$stem.bzlevel
        "$levelproof" convert "$picture" "$level" || { status=1; continue; }
        plan=$source$stem.plan
        kidplan=$source$stem.kid.plan
        [ -f "$kidplan" ] || kidplan=$plan
        # A tutorial level's demonstration beside it is also its normal proof.
        if [ "$tutorial" = yes ]; then normal=$out/$stem.bzdemo; else normal=$out/proofs/$stem.bzdemo; fi
        "$levelproof" prove "$level" "$plan" --assets "$assets" --out "$normal" || status=1
        "$levelproof" prove "$level" "$kidplan" --assets "$assets" --kid --out "$out/proofs/$stem.kid.bzdemo" ||
            status=1
    done
    if [ -f "$source/extras.sh" ]; then
        mkdir -p "$out/backgrounds" "$out/soundtracks"
        (export assetgen out; cd "$out" && bash "$source/extras.sh") >/dev/null
        rmdir --ignore-fail-on-non-empty "$out/backgrounds" "$out/soundtracks"
    fi
done
[ $status -eq 0 ] && echo "make_packs: every level proved" || echo "make_packs: some checks FAILED" >&2
exit $status
