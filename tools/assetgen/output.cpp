#include "output.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace AssetGen {

bool COutput::Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::path(m_root) / rel;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE* f = std::fopen(path.string().c_str(), "wb");
    bool ok = f != nullptr;
    if (f) {
        ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        ok = (std::fclose(f) == 0) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.string().c_str());
        m_ok = false;
        return false;
    }
    m_files.push_back(rel);
    m_bytes += bytes.size();
    if (!m_quiet) std::printf("  %s (%zu bytes)\n", rel.c_str(), bytes.size());
    return true;
}

bool COutput::WriteText(const std::string& rel, const std::string& text) {
    return Write(rel, std::vector<uint8_t>(text.begin(), text.end()));
}

bool COutput::Png(const std::string& rel, const CImage8& img) {
    const std::vector<uint8_t> bytes = EncodePng(img);
    if (bytes.empty()) { m_ok = false; return false; }
    return Write(rel, bytes);
}

bool COutput::Png(const std::string& rel, const CIndexed& img) {
    const std::vector<uint8_t> bytes = EncodePng(img);
    if (bytes.empty()) { m_ok = false; return false; }
    return Write(rel, bytes);
}

// A depth-8 sprite is coverage: the game reads its frames as grey and draws that grey in
// whatever colour the caller gives (a mirror's glow turns green, red or yellow). The
// painted frame's brightness times its alpha becomes the grey.
static CImage8 CoverageFrame(const CImage8& img) {
    if (img.channels != 4) return img;
    CImage8 out(img.width, img.height, 4);
    for (size_t i = 0; i + 3 < img.data.size(); i += 4) {
        const int bright = std::max({img.data[i], img.data[i + 1], img.data[i + 2]});
        const uint8_t c = static_cast<uint8_t>((bright * img.data[i + 3] + 127) / 255);
        out.data[i] = out.data[i + 1] = out.data[i + 2] = c;
        out.data[i + 3] = 255;
    }
    return out;
}

std::string SpriteConfigText(const SSprite& s) {
    std::string t;
    if (s.opaque) t += "opaque= yes\r\n";
    if (s.blend != 255) t += "blend= " + std::to_string(s.blend) + "\r\n";
    if (s.depth != 32) t += "depth= " + std::to_string(s.depth) + "\r\n";
    // Frames are written with straight alpha, as PNG keeps it; the renderer draws 32-bit
    // sprites premultiplied, so the loader multiplies them once at load time. Without it
    // soft edges overflow into coloured fringes and additive glows show their boxes.
    if (s.depth == 32 && !s.opaque) t += "fx= premultiply_alpha\r\n";
    t += "offset=\r\n{\r\n\tx= " + s.offsetX + "\r\n\ty= " + s.offsetY + "\r\n}\r\n";
    t += "sequences=\r\n{\r\n";
    for (size_t i = 0; i < s.sequences.size(); ++i) {
        const SSequence& q = s.sequences[i];
        char len[32];
        std::snprintf(len, sizeof len, "%g", double(q.length));
        t += "\t" + q.basename + "=\r\n\t{\r\n";
        t += "\t\tbasename= " + q.basename + "\r\n";
        t += "\t\tfiletype= png\r\n";
        t += "\t\tloop= " + q.loop + "\r\n";
        t += std::string("\t\tLength= ") + len + "\r\n";
        t += "\t}\r\n";
    }
    t += "}\r\n";
    t += s.extra;
    return t;
}

bool COutput::Sprite(const std::string& rel, const SSprite& s) {
    bool ok = WriteText(rel + "/sprite.cfg", SpriteConfigText(s));
    SSheetEntry entry;
    std::string name = rel;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        const size_t prev = name.rfind('/', slash - 1);
        name = name.substr(prev == std::string::npos ? 0 : prev + 1);
    }
    entry.name = name;
    entry.offsetX = s.offsetX;
    entry.offsetY = s.offsetY;
    for (const SSequence& q : s.sequences)
        for (size_t i = 0; i < q.frames.size(); ++i) {
            const CImage8& frame = s.depth == 8 ? CoverageFrame(q.frames[i]) : q.frames[i];
            ok = Png(rel + "/" + q.basename + std::to_string(i) + ".png", frame) && ok;
            entry.frames.push_back(q.frames[i]);
        }
    m_sheet.push_back(std::move(entry));
    return ok;
}

}  // namespace AssetGen
