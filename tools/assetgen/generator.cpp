/*
 * Runs every part generator in a fixed order against one shared output, and prints each part's
 * wall-clock time unless the output is quiet. Parts return nothing, so any failure has to be
 * recorded in out.
 */
#include "generator.h"

#include <chrono>
#include <cstdio>

namespace AssetGen {

bool GenerateAll(COutput& out) {
    struct SPart { const char* name; void (*make)(COutput&); };
    const SPart parts[] = {
        {"fonts", GenerateFonts},         {"tiles", GenerateTiles},
        {"game sprites", GenerateGameSprites}, {"title", GenerateTitle},
        {"mini games", GenerateMiniGames}, {"backgrounds", GenerateBackgrounds},
        {"formations", GenerateFormations}, {"credits", GenerateCredits},
        {"brand", GenerateBrand},         {"sounds", GenerateSounds},
        {"music", GenerateMusic},
    };
    for (const SPart& p : parts) {
        const auto start = std::chrono::steady_clock::now();
        // Each part writes through the same out. The result below is therefore out.Ok() after all
        // parts have run, and a failing part does not stop the later ones.
        p.make(out);
        if (!out.Quiet())
            std::printf("assetgen: %s in %.2f s\n", p.name,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return out.Ok();
}

}  // namespace AssetGen
