/*
 * Formation files are text files whose "Vertex" lines give X, Y and Z coordinates for the balls.
 * Reading them yields a point list centred on its mean, with the depth range recorded.
 * LoadFormations reads every ".asc" file in a folder in case-insensitive name order.
 * ProjectFormation rotates a formation by a pose, moves it, and projects it in perspective about
 * (320, 240), returning the balls farthest first. The entity keeps these formations, switches
 * between them, and draws each projected ball with one sprite view, fading in after a switch.
 */
#include "frontend/bobs_entity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/output_stream.h"
#include "frontend/front_end_assets.h"

namespace Bounzel {

namespace {

// The number after the colon of a word like "X:1.5" (or in the next word after "X:");
// false when there is none.
bool Coordinate(const std::vector<std::string_view>& words, size_t i, float& out) {
    // For "X:1.5" the number follows the colon. For "X:" alone the next word is read, and if that
    // word is not a number, such as "Y:2", the call fails. At most 40 characters are parsed.
    std::string_view w = words[i];
    const size_t colon = w.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view number = w.substr(colon + 1);
    if (number.empty() && i + 1 < words.size()) number = words[i + 1];
    const std::string text(number.substr(0, 40));
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v)) return false;
    // Far beyond any scene: held so that the arithmetic stays finite.
    out = static_cast<float>(std::clamp(v, -1.0e6, 1.0e6));
    return true;
}

}  // namespace

SFormation ReadFormation(std::string_view text) {
    SFormation formation;
    bool capped = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::vector<std::string_view> words;
        size_t p = 0;
        // At most 16 words are taken from a line, and the rest of the line is ignored.
        while (p < line.size() && words.size() < 16) {
            while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == '\r')) ++p;
            size_t q = p;
            while (q < line.size() && line[q] != ' ' && line[q] != '\t' && line[q] != '\r') ++q;
            if (q > p) words.push_back(line.substr(p, q - p));
            p = q;
        }
        // A line must begin with exactly "Vertex" (case matters) and have at least four words.
        if (words.size() < 4 || words[0] != "Vertex") continue;
        // Once the limit is reached, the next Vertex line stops reading, and the points kept so
        // far stay.
        if (formation.points.size() >= SFormation::kMaxBobs) {
            capped = true;
            break;
        }
        SBobPoint point;
        for (size_t i = 1; i < words.size(); ++i) {
            // Words are never empty, so their first byte exists. A coordinate that is missing or
            // fails to parse keeps the point's default value.
            const char c = words[i][0];
            if (c == 'X') Coordinate(words, i, point.x);
            else if (c == 'Y') Coordinate(words, i, point.y);
            else if (c == 'Z') Coordinate(words, i, point.z);
        }
        formation.points.push_back(point);
    }
    if (capped)
        Norv::LogLine(Norv::CString::Formatted("Formation: more than %zu balls, the rest are left out",
                                               SFormation::kMaxBobs));
    if (formation.points.empty()) return formation;
    // The points are centred on their mean. For z values 0 and 4 the mean is 2, giving -2 and 2,
    // so minZ is -2 and maxZ is 2.
    double cx = 0, cy = 0, cz = 0;
    for (const auto& b : formation.points) {
        cx += b.x;
        cy += b.y;
        cz += b.z;
    }
    const double n = static_cast<double>(formation.points.size());
    // The range starts from the first centred depth, so min and max begin at a real value.
    formation.minZ = formation.maxZ = static_cast<float>(formation.points[0].z - cz / n);
    for (auto& b : formation.points) {
        b.x = static_cast<float>(b.x - cx / n);
        b.y = static_cast<float>(b.y - cy / n);
        b.z = static_cast<float>(b.z - cz / n);
        formation.minZ = std::min(formation.minZ, b.z);
        formation.maxZ = std::max(formation.maxZ, b.z);
    }
    return formation;
}

std::vector<SFormation> LoadFormations(Norv::CDrive& drive, const Norv::CString& folder) {
    std::vector<SFormation> formations;
    std::vector<Norv::CString> names;
    {
        // The listing is taken while the directory scope is open. Only names ending in ".asc", in
        // any case, are kept.
        Norv::CDirectoryScope scope(drive, folder);
        if (!scope) {
            Norv::LogLine(Norv::CString("Formations: folder '") + folder.View() + "' not found; the title shows none");
            return formations;
        }
        Norv::CArray<Norv::SDriveEntry> entries;
        drive.List(entries, false, true);
        for (const auto& entry : entries)
            if (entry.name.EndsWithNoCase(".asc")) names.push_back(entry.name);
    }
    // Sorting gives the formations a fixed order that does not depend on the order of the listing.
    std::sort(names.begin(), names.end(),
              [](const Norv::CString& a, const Norv::CString& b) { return a.CompareNoCase(b.View()) < 0; });
    for (const auto& name : names) {
        // A file that does not open is skipped without a message.
        auto file = drive.OpenFile(folder + "/" + name.View(), Norv::kModeRead);
        if (!file->IsOpen()) continue;
        SFormation formation = ReadFormation(ReadWholeFile(*file).View());
        if (formation.points.empty()) {
            Norv::LogLine(Norv::CString("Formation '") + name.View() + "' has no balls: left out");
            continue;
        }
        formations.push_back(std::move(formation));
    }
    return formations;
}

std::vector<SProjectedBob> ProjectFormation(const SFormation& formation, const SBobPose& pose) {
    std::vector<SProjectedBob> out;
    out.reserve(formation.points.size());
    const float sx = std::sin(pose.ax), cx = std::cos(pose.ax);
    const float sy = std::sin(pose.ay), cy = std::cos(pose.ay);
    const float sz = std::sin(pose.az), cz = std::cos(pose.az);
    const float scale = 2.0f * pose.zoom;
    for (const auto& b : formation.points) {
        // About x, then y, then z.
        float y1 = b.y * cx - b.z * sx, z1 = b.y * sx + b.z * cx;
        float x2 = b.x * cy + z1 * sy, z2 = -b.x * sy + z1 * cy;
        float x3 = x2 * cz - y1 * sz, y3 = x2 * sz + y1 * cz;
        const float x = x3 * scale + pose.x, y = y3 * scale + pose.y, z = z2 * scale + pose.z;
        // Only points with z below -1 are kept, and NaN fails this test too, so the division by z
        // stays away from zero.
        if (!(z < -1.0f)) continue;
        const float px = 320.0f + x * 300.0f / z, py = 240.0f + y * 300.0f / z;
        // Points that land far outside any screen are dropped, so lround and the int cast stay in
        // range.
        if (!std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > 1.0e5f || std::fabs(py) > 1.0e5f) continue;
        out.push_back({static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)), z});
    }
    // Farthest (most negative z) first.
    std::stable_sort(out.begin(), out.end(), [](const SProjectedBob& a, const SProjectedBob& b) { return a.depth < b.depth; });
    return out;
}

C3DBobsEntity::C3DBobsEntity(CEntityManager& manager, ISprite* ball, const std::vector<SFormation>& formations)
    : CGameEntity(manager, kDepth), m_view(ball), m_formations(formations) {}

void C3DBobsEntity::NextFormation() {
    // The index wraps to the first formation after the last. With no formations the index stays
    // put, but the fade still restarts.
    if (!m_formations.empty()) m_index = (m_index + 1) % m_formations.size();
    m_fadeStart = Now();
}

// Before any switch the balls are opaque. After a switch they are hidden for kFadeDelay and then
// rise linearly over another kFadeDelay, so halfway through the rise alpha is 127.
int C3DBobsEntity::AlphaAt(double now) const {
    if (m_fadeStart < 0.0) return 255;
    const double t = now - m_fadeStart - kFadeDelay;
    if (t <= 0.0) return 0;
    if (t >= kFadeDelay) return 255;
    return static_cast<int>(255.0 * t / kFadeDelay);
}

std::vector<SProjectedBob> C3DBobsEntity::Project() const {
    if (m_formations.empty()) return {};
    return ProjectFormation(m_formations[m_index % m_formations.size()], m_pose);
}

void C3DBobsEntity::Draw(ICanvas& canvas) {
    const double now = Now();
    const int alpha = AlphaAt(now);
    if (alpha <= 0) return;
    CSpriteView view = m_view;
    view.alpha = alpha;
    // A partial alpha needs alpha blending. At full alpha the sprite's own mode is used.
    view.mode = alpha < 255 ? kBlendAlpha : m_view.mode;
    for (const auto& bob : Project()) canvas.DrawSprite(view, bob.x, bob.y, now);
}

}  // namespace Bounzel
