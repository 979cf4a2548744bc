// links: frontend foundation
// The title's ".asc" formations are files of the assets. Whatever the bytes, reading must
// end with at most the allowed number of finite points, and projecting them from any
// pose must give only points in front of the eye, farthest first.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "frontend/bobs_entity.h"

using namespace Bounzel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SFormation formation = ReadFormation(std::string_view(reinterpret_cast<const char*>(data), size));
    if (formation.points.size() > SFormation::kMaxBobs) std::abort();
    for (const auto& p : formation.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
    SBobPose pose;
    if (size >= 16) {
        std::memcpy(&pose.ax, data, 4);
        std::memcpy(&pose.z, data + 4, 4);
        std::memcpy(&pose.zoom, data + 8, 4);
        std::memcpy(&pose.x, data + 12, 4);
    }
    const auto bobs = ProjectFormation(formation, pose);
    for (size_t i = 0; i < bobs.size(); ++i) {
        if (!(bobs[i].depth < -1.0f)) std::abort();
        if (i > 0 && bobs[i - 1].depth > bobs[i].depth) std::abort();
    }
    return 0;
}
