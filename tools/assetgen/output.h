#pragma once
// Where the generated files go: creates folders, writes files, writes sprite folders
// (sprite.cfg plus frame pictures) and keeps every sprite's frames for the contact sheet.

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace AssetGen {

struct SSequence {
    std::string basename = "frame";
    std::string loop = "none";  // none, repeat, bounce
    float length = 1.0f;        // seconds for one pass
    std::vector<CImage8> frames;
};

struct SSprite {
    // Hot spot: pixels ("10") or a percentage of the largest frame ("50%").
    std::string offsetX = "0", offsetY = "0";
    bool opaque = false;
    int blend = 255;
    int depth = 32;
    std::vector<SSequence> sequences;
    // Further lines of the sprite.cfg document (the level's "game" frame and the like).
    std::string extra;

    SSprite() = default;
    // One still frame.
    SSprite(CImage8 frame, std::string ox = "0", std::string oy = "0") : offsetX(std::move(ox)), offsetY(std::move(oy)) {
        sequences.emplace_back();
        sequences.back().frames.push_back(std::move(frame));
    }
    static SSprite Centred(CImage8 frame) { return SSprite(std::move(frame), "50%", "50%"); }
};

struct SSheetEntry {
    std::string name;  // "folder/name.sprite"
    std::vector<CImage8> frames;
    std::string offsetX, offsetY;
};

class COutput {
public:
    COutput(std::string root, bool quiet) : m_root(std::move(root)), m_quiet(quiet) {}

    // rel is a path below the root, with forward slashes.
    bool Write(const std::string& rel, const std::vector<uint8_t>& bytes);
    bool WriteText(const std::string& rel, const std::string& text);
    bool Png(const std::string& rel, const CImage8& img);
    bool Png(const std::string& rel, const CIndexed& img);
    // rel names the sprite folder, ending in ".sprite".
    bool Sprite(const std::string& rel, const SSprite& sprite);

    bool Ok() const { return m_ok; }
    bool Quiet() const { return m_quiet; }
    const std::vector<std::string>& Files() const { return m_files; }
    const std::vector<SSheetEntry>& Sheet() const { return m_sheet; }
    uint64_t BytesWritten() const { return m_bytes; }

private:
    std::string m_root;
    bool m_quiet;
    bool m_ok = true;
    uint64_t m_bytes = 0;
    std::vector<std::string> m_files;
    std::vector<SSheetEntry> m_sheet;
};

// The text of a sprite.cfg document for a sprite (also used by the tests).
std::string SpriteConfigText(const SSprite& sprite);

}  // namespace AssetGen
