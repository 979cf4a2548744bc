#pragma once
// The title screen's turning formation of balls. A formation is a set of 3D points read
// from an ".asc" scene export ("Vertex n: X:1.5 Y:-2 Z:0.25" lines) in
// "titlemode/bobs"; C3DBobsEntity turns the current one by three angles, scales it by the
// title's zoom, moves it to the title's position, projects it onto the screen and draws
// the balls back to front. Every so often the title bursts the formation into bouncing
// balls and the entity fades the next one in.
//
// Formations come from disk: a file with no vertices is left out, one with absurdly many
// keeps the first kMaxBobs, and balls at or behind the eye are not drawn (the projection
// divides by their depth).

#include <string_view>
#include <vector>

#include "foundation/drive.h"
#include "scene/entity_manager.h"

namespace Bounzel {

struct SBobPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct SFormation {
    static constexpr size_t kMaxBobs = 5000;
    std::vector<SBobPoint> points;  // centred on the origin
    float minZ = 0.0f, maxZ = 0.0f;
};

// Reads one formation; its points are moved so that their centroid is the origin. No
// "Vertex" line gives an empty formation.
SFormation ReadFormation(std::string_view text);
// Every ".asc" file of the folder, in file-name order without regard to case; empty
// formations are left out with a log line.
std::vector<SFormation> LoadFormations(Norv::CDrive& drive, const Norv::CString& folder);

// Where the title has the formation this frame.
struct SBobPose {
    float x = 0.0f, y = 0.0f, z = -80.0f;
    float ax = 0.0f, ay = 0.0f, az = 0.0f;
    float zoom = 1.0f;
};

struct SProjectedBob {
    int x = 0, y = 0;
    float depth = 0.0f;
};

// The formation's balls on the screen, farthest first; balls with z >= -1 (at or behind
// the eye) are left out.
std::vector<SProjectedBob> ProjectFormation(const SFormation& formation, const SBobPose& pose);

class C3DBobsEntity : public CGameEntity {
public:
    static constexpr int kDepth = 5;
    // A new formation is invisible for this long, then fades in over as long again.
    static constexpr double kFadeDelay = 1.0;

    // The formations must outlive the entity.
    C3DBobsEntity(CEntityManager& manager, ISprite* ball, const std::vector<SFormation>& formations);

    void SetPose(const SBobPose& pose) { m_pose = pose; }
    // Takes the next formation (after the last the first) and fades it in from now.
    void NextFormation();
    // The alpha the balls draw with at a time (255 when no fade is running).
    int AlphaAt(double now) const;
    size_t GetFormationIndex() const { return m_index; }
    // The current formation's balls as they are drawn now (none without formations).
    std::vector<SProjectedBob> Project() const;

    void Draw(ICanvas& canvas) override;

private:
    CSpriteView m_view;
    const std::vector<SFormation>& m_formations;
    size_t m_index = 0;
    SBobPose m_pose;
    double m_fadeStart = -1.0;
};

}  // namespace Bounzel
