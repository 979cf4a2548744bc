// The title screen's bob formations: 3D point sets written as ASCII scene exports, one
// "Vertex" line per ball. Coordinates stay within about 9 units of the centre, which
// keeps every ball in front of the camera however the formation turns.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "draw.h"
#include "generator.h"

namespace AssetGen {
namespace {

struct SPoint { float x, y, z; };

std::string AscText(const std::string& name, const std::vector<SPoint>& pts) {
    std::string t = "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\r\n\r\nNamed object: \"" + name + "\"\r\n";
    t += "Tri-mesh, Vertices: " + std::to_string(pts.size()) + "     Faces: 0\r\nVertex list:\r\n";
    char line[128];
    for (size_t i = 0; i < pts.size(); ++i) {
        std::snprintf(line, sizeof line, "Vertex %zu:  X:%.4f     Y:%.4f     Z:%.4f\r\n", i, double(pts[i].x),
                      double(pts[i].y), double(pts[i].z));
        t += line;
    }
    return t;
}

std::vector<SPoint> Sphere() {
    // Evenly spread points (a golden-angle spiral).
    std::vector<SPoint> p;
    const int n = 110;
    for (int i = 0; i < n; ++i) {
        const float y = 1.0f - 2.0f * (float(i) + 0.5f) / float(n);
        const float r = std::sqrt(1 - y * y), a = float(i) * 2.399963f;
        p.push_back({std::cos(a) * r * 8.0f, y * 8.0f, std::sin(a) * r * 8.0f});
    }
    return p;
}

std::vector<SPoint> Cube() {
    std::vector<SPoint> p;
    const int n = 5;  // balls per edge
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                const bool edge = (i == 0 || i == n - 1) + (j == 0 || j == n - 1) + (k == 0 || k == n - 1) >= 2;
                if (!edge) continue;
                auto c = [&](int v) { return (float(v) - float(n - 1) / 2) * 3.2f; };
                p.push_back({c(i), c(j), c(k)});
            }
    return p;
}

std::vector<SPoint> Torus() {
    std::vector<SPoint> p;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 6; ++j) {
            const float a = float(i) / 24 * 2 * kPi, b = float(j) / 6 * 2 * kPi + (i % 2) * kPi / 6;
            const float r = 6.0f + 2.2f * std::cos(b);
            p.push_back({std::cos(a) * r, 2.2f * std::sin(b), std::sin(a) * r});
        }
    return p;
}

std::vector<SPoint> Helix() {
    std::vector<SPoint> p;
    for (int i = 0; i < 30; ++i) {
        const float t = float(i) / 29.0f, a = t * 4 * kPi, y = (t - 0.5f) * 17.0f;
        p.push_back({std::cos(a) * 4.5f, y, std::sin(a) * 4.5f});
        p.push_back({std::cos(a + kPi) * 4.5f, y, std::sin(a + kPi) * 4.5f});
        if (i % 3 == 0)  // the rungs between the strands
            for (float u : {-0.5f, 0.0f, 0.5f}) p.push_back({std::cos(a) * 4.5f * u * 1.2f, y, std::sin(a) * 4.5f * u * 1.2f});
    }
    return p;
}

std::vector<SPoint> Heart() {
    std::vector<SPoint> p;
    // The classic heart curve in two layers, a little apart in depth.
    for (int layer = -1; layer <= 1; ++layer)
        for (int i = 0; i < 40; ++i) {
            const float t = float(i) / 40 * 2 * kPi;
            const float x = 16 * std::pow(std::sin(t), 3.0f);
            const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
            const float s = layer == 0 ? 0.5f : 0.42f;
            p.push_back({x * s, -y * s, float(layer) * 2.2f});
        }
    return p;
}

std::vector<SPoint> Word() {
    // BOUNZEL in a 3x5 pixel font wrapped round a cylinder: flat, the word would be far
    // wider than the space in front of the camera, and its balls would merge.
    static const char* font[7][5] = {
        {"##.", "#.#", "##.", "#.#", "##."},   // B
        {".#.", "#.#", "#.#", "#.#", ".#."},   // O
        {"#.#", "#.#", "#.#", "#.#", "###"},   // U
        {"##.", "#.#", "#.#", "#.#", "#.#"},   // N
        {"###", "..#", ".#.", "#..", "###"},   // Z
        {"###", "#..", "##.", "#..", "###"},   // E
        {"#..", "#..", "#..", "#..", "###"}};  // L
    std::vector<SPoint> p;
    const float radius = 8.5f, columns = 28.0f;
    for (int l = 0; l < 7; ++l)
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                if (font[l][r][c] == '#') {
                    const float a = (float(l * 4 + c) - 13.0f) / columns * 2 * kPi;
                    p.push_back({std::sin(a) * radius, (float(r) - 2.0f) * 2.0f, std::cos(a) * radius});
                }
    return p;
}

std::vector<SPoint> Galaxy() {
    std::vector<SPoint> p;
    CRng rng(77);
    for (int arm = 0; arm < 3; ++arm)
        for (int i = 0; i < 30; ++i) {
            const float t = float(i) / 30.0f, a = t * 3.2f + float(arm) * 2 * kPi / 3, r = 1.0f + t * 8.0f;
            p.push_back({std::cos(a) * r, rng.Range(-0.6f, 0.6f) * (1.2f - t), std::sin(a) * r});
        }
    return p;
}

}  // namespace

void GenerateFormations(COutput& out) {
    const std::string dir = "assets/titlemode/bobs/";
    out.WriteText(dir + "1sphere.asc", AscText("sphere", Sphere()));
    out.WriteText(dir + "2cube.asc", AscText("cube", Cube()));
    out.WriteText(dir + "3torus.asc", AscText("torus", Torus()));
    out.WriteText(dir + "4helix.asc", AscText("helix", Helix()));
    out.WriteText(dir + "5heart.asc", AscText("heart", Heart()));
    out.WriteText(dir + "6bounzel.asc", AscText("bounzel", Word()));
    out.WriteText(dir + "7galaxy.asc", AscText("galaxy", Galaxy()));
}

}  // namespace AssetGen
