/*
 * Builds a sprite from a folder in a fixed order: Load resets every field, reads sprite.cfg,
 * clamps its top-level keys and turns the fx words into effect codes. It then lists the folder,
 * picks and naturally sorts each sequence's frame files, and appends them to one shared file list
 * that the sequences index by range. LoadFrame then loads each file, fixes its alpha for the
 * depth, applies the fx list, builds masks and, within a byte budget, the sub-pixel variants. The
 * hot-spot offsets are read last, because percentages refer to the sprite size that LoadFrame
 * grows from the largest frame.
 */
#include "graphics/sprite.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

#include "blitter/renderer.h"
#include "foundation/output_stream.h"

namespace Bounzel {

namespace {

void Complain(const Norv::CString& path, const Norv::CString& what) {
    Norv::LogLine(Norv::CString("Sprite '") + path.View() + "': " + what.View());
}

// Whole numbers from a description: text that is not a number reads as 0, like every
// other integer key of the game.
int ClampToInt(double value) {
    // Only NaN compares unequal to itself, so NaN reads as 0. Values beyond the int range are
    // clamped before the cast, because casting an out-of-range double to int is undefined: 1e12
    // gives INT_MAX.
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values, which
// is undefined.
int LowerChar(char c) { return std::tolower(static_cast<unsigned char>(c)); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The flat mask is derived from the full mask, so the full mask must be built first.
void BuildMasks(const Norv::CImage& image, Plimb::CMask& mask, Plimb::CMask& flat) {
    mask.Build(image, &Plimb::CMask::ClassifyImage);
    flat.Flatten(mask, Plimb::CMask::kTranslucent);
}

}  // namespace

// ---------------------------------------------------------------------------- helpers

int CSprite::NaturalCompare(std::string_view a, std::string_view b) {
    // i and j advance separately because equal-valued digit runs can differ in length. Example:
    // "f2" against "f10": the 'f's match, then the runs "2" and "10" have lengths 1 and 2, so the
    // result is -1 and f2 sorts first.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Compare the runs by value: without leading zeros, the longer is larger,
            // equal lengths compare digit by digit.
            size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0') ++si;
            while (sj < b.size() && b[sj] == '0') ++sj;
            // Leading zeros are skipped before measuring, so "007" and "7" are runs of equal value
            // and length.
            size_t ei = si, ej = sj;
            while (ei < a.size() && IsDigit(a[ei])) ++ei;
            while (ej < b.size() && IsDigit(b[ej])) ++ej;
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            // Digit strings of equal length compare lexicographically in the same order as their
            // numeric values.
            int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj));
            if (c != 0) return c < 0 ? -1 : 1;
            // Both indices jump past the whole run, zeros included, so the next comparison starts
            // after the number.
            i = ei;
            j = ej;
            continue;
        }
        int ca = LowerChar(a[i]), cb = LowerChar(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is a prefix of the other, and the shorter sorts first: "frame" before "frame1".
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    // Equal by value and case ("f01" and "f1", "A" and "a"): any fixed order will do.
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Quotes are never copied into a word. They toggle quoting and count as word content, so `""`
// yields an empty word. White space inside quotes is kept, and an unclosed quote runs to the end.
// Example: `a "b c"` gives "a" and "b c".
std::vector<Norv::CString> CSprite::SplitWords(std::string_view text) {
    std::vector<Norv::CString> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (inWord) words.emplace_back(Norv::CString(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Flushes the last word, which has no white space after it.
    if (inWord) words.emplace_back(Norv::CString(word));
    return words;
}

// Applies effects in list order, and kFxNone entries do nothing. Premultiplying needs 4 bytes per
// pixel; inverting alpha also works on other formats through GetPixel and SetPixel.
void CSprite::ApplyFx(Norv::CImage& image, const Norv::CArray<int>& fx) {
    if (!image.HasPixels()) return;
    const bool fourBytes = image.GetBytesPerPixel() == 4;
    const int w = image.GetWidth(), h = image.GetHeight();
    size_t start = 0;
    // This fused pass only fires when the list starts with invert followed by premultiply. start =
    // 2 then makes the loop below skip those two entries.
    if (fourBytes && fx.GetSize() >= 2 && fx[0] == kFxInvertAlpha && fx[1] == kFxPremultiplyAlpha) {
        // The usual pair in one pass over the pixels.
        for (int y = 0; y < h; ++y) {
            uint8_t* p = image.GetRow(y);
            for (int x = 0; x < w; ++x, p += 4) {
                const uint32_t a = 255u - p[3];
                p[3] = static_cast<uint8_t>(a);
                // >> 8 divides by 256: c = 200 with a = 128 gives 100, and c = 200 with a = 255
                // gives 199.
                for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a) >> 8);
            }
        }
        start = 2;
    }
    for (size_t k = start; k < fx.GetSize(); ++k) {
        if (fx[k] == kFxPremultiplyAlpha && fourBytes) {
            for (int y = 0; y < h; ++y) {
                uint8_t* p = image.GetRow(y);
                for (int x = 0; x < w; ++x, p += 4)
                    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * p[3]) >> 8);
            }
        } else if (fx[k] == kFxInvertAlpha) {
            if (fourBytes) {
                for (int y = 0; y < h; ++y) {
                    uint8_t* p = image.GetRow(y) + 3;
                    for (int x = 0; x < w; ++x, p += 4) *p = static_cast<uint8_t>(255 - *p);
                }
            } else {
                // For formats other than 4 bytes, alpha is taken as the top byte of the pixel
                // value, and the low 24 bits are kept.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        uint32_t c = image.GetPixel(x, y);
                        image.SetPixel(x, y, (c & 0x00FFFFFFu) | ((255u - (c >> 24)) << 24));
                    }
            }
        }
    }
}

// The later of the two effects decides the result: [premultiply, invert] gives false, and [invert,
// premultiply] gives true.
bool CSprite::EndsPremultiplied(const Norv::CArray<int>& fx) {
    // Premultiplying makes it so; inverting alpha afterwards breaks it again.
    bool premultiplied = false;
    for (int effect : fx) {
        if (effect == kFxPremultiplyAlpha) premultiplied = true;
        else if (effect == kFxInvertAlpha) premultiplied = false;
    }
    return premultiplied;
}

bool CSprite::MakeVariants(CFrame& frame, int n, bool premultiplied) {
    // The vectors are cleared first, so every failure return leaves no variants behind. With n <=
    // 0 or an empty image, the result is true with no variants.
    frame.variants.clear();
    frame.variantMasks.clear();
    frame.variantFlatMasks.clear();
    const Norv::CImage& source = frame.image;
    if (n <= 0 || !source.HasPixels()) return true;
    const int w = source.GetWidth(), h = source.GetHeight();
    const int bpp = source.GetBytesPerPixel();
    const size_t rowBytes = static_cast<size_t>(w) * bpp;

    // The frame with a transparent border of one pixel. A frame within a pixel or two of
    // the image side limit has no room for it (nor for the variants one pixel larger).
    Norv::CImage padded;
    if (!padded.Create(w + 2, h + 2, source.GetDescriptor())) return false;
    // The whole padded image is zeroed first, so the one-pixel border is fully transparent. The
    // frame is then copied in at (1, 1).
    for (int y = 0; y < h + 2; ++y) std::memset(padded.GetRow(y), 0, static_cast<size_t>(w + 2) * bpp);
    for (int y = 0; y < h; ++y) std::memcpy(padded.GetRow(y + 1) + bpp, source.GetRow(y), rowBytes);

    if (bpp == 4 && !premultiplied) {
        // Transparent pixels take the mean colour of their visible neighbours (alpha stays
        // 0), so filtering does not pull black into the edges. Premultiplied frames are
        // left alone: their filtered edges are right as they are, and colour under alpha 0
        // would be added to the screen as a glowing fringe.
        Norv::CImage original;
        // Neighbours are read from this unchanged copy, so colours filled in during this pass
        // never feed other pixels. Only one ring of pixels around visible ones gains colour.
        if (!original.Copy(padded)) return false;
        for (int y = 0; y < h + 2; ++y) {
            for (int x = 0; x < w + 2; ++x) {
                const uint8_t* p = original.GetRow(y) + x * 4;
                if (p[3] != 0) continue;
                unsigned sum[3] = {0, 0, 0}, count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w + 2 || ny >= h + 2) continue;
                        const uint8_t* q = original.GetRow(ny) + nx * 4;
                        if (q[3] == 0) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += q[c];
                        ++count;
                    }
                // A transparent pixel with no visible neighbour keeps its colour, which is zero in
                // the border.
                if (count == 0) continue;
                uint8_t* d = padded.GetRow(y) + x * 4;
                for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(sum[c] / count);
            }
        }
    }

    // Variant (i, j) lives at index i * n + j. The masks are resized up front so that index is
    // valid for them too.
    const size_t total = static_cast<size_t>(n) * n;
    frame.variants.reserve(total);
    frame.variantMasks.resize(total);
    frame.variantFlatMasks.resize(total);
    const size_t variantRow = static_cast<size_t>(w + 1) * bpp;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // The bilinear weights sum to at most 256, so each mixed byte stays within 0 to 255.
            // Example: n = 4, i = 1, j = 2 gives u = 0.25 and v = 0.5, so w00 = 96, w10 = 32, w01
            // = 96 and w11 = 32. With i = j = 0, w00 is 256 and the variant copies the padded
            // top-left (w + 1) x (h + 1).
            const double u = static_cast<double>(i) / n, v = static_cast<double>(j) / n;
            const unsigned w00 = static_cast<unsigned>(std::floor((1 - u) * (1 - v) * 256));
            const unsigned w10 = static_cast<unsigned>(std::floor(u * (1 - v) * 256));
            const unsigned w01 = static_cast<unsigned>(std::floor((1 - u) * v * 256));
            const unsigned w11 = static_cast<unsigned>(std::floor(u * v * 256));
            auto variant = std::make_unique<Norv::CImage>();
            if (!variant->Create(w + 1, h + 1, source.GetDescriptor())) {
                frame.variants.clear();
                frame.variantMasks.clear();
                frame.variantFlatMasks.clear();
                return false;
            }
            for (int y = 0; y <= h; ++y) {
                const uint8_t* p0 = padded.GetRow(y);
                const uint8_t* p1 = padded.GetRow(y + 1);
                uint8_t* d = variant->GetRow(y);
                // Each byte, alpha included, mixes with the same channel of the right-hand pixel
                // (b + bpp) and of the row below. Since b < (w + 1) * bpp and y <= h, every read
                // stays inside the padded (w + 2) x (h + 2) image.
                for (size_t b = 0; b < variantRow; ++b) {
                    d[b] = static_cast<uint8_t>(
                        (w00 * p0[b] + w10 * p0[b + bpp] + w01 * p1[b] + w11 * p1[b + bpp]) >> 8);
                }
            }
            const size_t index = static_cast<size_t>(i) * n + j;
            BuildMasks(*variant, frame.variantMasks[index], frame.variantFlatMasks[index]);
            frame.variants.push_back(std::move(variant));
        }
    }
    return true;
}

// step reverses the bucket, so a larger fraction picks a smaller i or j. Example: n = 4 and fx =
// 0.3 give floor(1.2) = 1, and 4 - 1 - 1 = 2. fy = 0 gives 3, so the index is 2 * 4 + 3 = 11. A
// fraction of 1 or more falls in the last bucket and gives 0. The fx value selects i and fy
// selects j, matching MakeVariants.
int CSprite::VariantIndex(int n, float fx, float fy) {
    if (n <= 0) return 0;
    auto step = [n](float f) {
        if (!(f >= 0.0f)) f = 0.0f;  // negative or NaN
        int k = static_cast<int>(std::floor(static_cast<double>(n) * f));
        if (k > n - 1) k = n - 1;
        return n - 1 - k;
    };
    int index = step(fx) * n + step(fy);
    return std::clamp(index, 0, n * n - 1);
}

// ---------------------------------------------------------------------------- loading

const CSprite::CSequence* CSprite::GetSequence(int index) const {
    // Returns nullptr for any index outside the sequence list.
    return index >= 0 && index < GetSequenceCount() ? &m_sequences[static_cast<size_t>(index)] : nullptr;
}

const CSprite::CFrame* CSprite::GetFrame(int index) const {
    return index >= 0 && index < GetFrameCount() ? m_frames[static_cast<size_t>(index)].get() : nullptr;
}

Norv::CString CSprite::GetDescription() const {
    return Norv::CString::Formatted("Sprite '%s' (%d frames)", m_path.GetText(), GetFrameCount());
}

// A trailing % makes the value a share of largest: "25%" with largest 40 gives 10. Without it, the
// number is taken in pixels.
int CSprite::ReadOffset(const char* key, int largest) const {
    Norv::CString value = m_config.GetString(key, "0");
    value.Trim();
    if (value.EndsWith("%")) {
        double percent = value.Left(value.GetLength() - 1).ToDouble();
        return ClampToInt(percent / 100.0 * largest);
    }
    return ClampToInt(value.ToDouble());
}

void CSprite::LoadFrame(Norv::CDrive& drive, const Norv::CString& name, CFrame& frame, const Norv::CArray<int>& fx,
                        size_t& variantBytes) {
    // Frames are addressed relative to the folder path with its trailing slashes already removed.
    auto file = drive.OpenFile(m_path + "/" + name.View(), Norv::kModeRead);
    const int format = m_depth == 8 ? Norv::L_8 : Norv::BGRA_8888;
    // A frame that fails to load keeps its slot but has no pixels, so sequence indices stay valid
    // and DrawFrameCentred skips it.
    if (!file->IsOpen() || !frame.image.Load(*file, format, true)) {
        Complain(m_path, Norv::CString("frame '") + name.View() + "' could not be loaded (drawn as nothing)");
        frame.image.Destroy();
        return;
    }
    Norv::CImage& image = frame.image;
    // The sprite size grows to the widest and tallest loaded frame, each dimension taken
    // separately.
    m_width = std::max(m_width, image.GetWidth());
    m_height = std::max(m_height, image.GetHeight());
    // Depth 24 frames load as BGRA, so the alpha byte at offset 3 is forced to 255. Depth 8 frames
    // load as L_8 and are relabelled A_8.
    if (m_depth == 24) {
        for (int y = 0; y < image.GetHeight(); ++y) {
            uint8_t* p = image.GetRow(y) + 3;
            for (int x = 0; x < image.GetWidth(); ++x, p += 4) *p = 255;
        }
    } else if (m_depth == 8) {
        image.SetFormat(Norv::A_8);
    }
    // Effects run before the masks are built, so the masks see the final alpha. MakeVariants also
    // works from the processed image.
    ApplyFx(image, fx);
    BuildMasks(image, frame.mask, frame.flatMask);
    if (m_subPixel > 0) {
        // bytes = n * n * (w + 1) * (h + 1) * bpp. Example: n = 4 and a 100 x 50 frame at 4 bytes
        // gives 16 * 101 * 51 * 4 = 329,664. A frame over budget goes without variants, but later,
        // smaller frames can still fit.
        const size_t bytes = static_cast<size_t>(m_subPixel) * m_subPixel * (image.GetWidth() + 1) *
                             (image.GetHeight() + 1) * image.GetBytesPerPixel();
        if (variantBytes + bytes > kMaxVariantBytes) {
            Complain(m_path, Norv::CString("frame '") + name.View() +
                                 "' is too large for its sub-pixel copies (drawn at whole pixels)");
            return;
        }
        if (!MakeVariants(frame, m_subPixel, EndsPremultiplied(fx))) {
            Complain(m_path, Norv::CString("frame '") + name.View() +
                                 "' has no room for its sub-pixel copies (drawn at whole pixels)");
            return;
        }
        // Only variants that were actually built count against the budget.
        variantBytes += bytes;
    }
}

bool CSprite::Load(Norv::CDrive& drive, const Norv::CString& folder) {
    // Every field is reset first, so a second Load on the same sprite leaves nothing from the
    // first one.
    m_config.Clear();
    m_sequences.clear();
    m_frames.clear();
    m_loaded = false;
    m_path = folder;
    while (m_path.GetLength() > 1 && (m_path.EndsWith("/") || m_path.EndsWith("\\"))) m_path.Truncate(m_path.GetLength() - 1);
    m_opaque = false;
    m_alpha = 255;
    m_offsetX = m_offsetY = 0;
    m_kind = 1;
    m_depth = 32;
    m_width = m_height = 0;
    m_subPixel = 0;

    // The description, sprite.cfg, kept as far as it reads.
    {
        auto file = drive.OpenFile(m_path + "/sprite.cfg", Norv::kModeRead);
        if (!file->IsOpen()) {
            Complain(m_path, "no sprite.cfg");
            return false;
        }
        // A damaged config is not fatal: the keys read before the damage are used. Only a missing
        // sprite.cfg makes Load return false.
        if (!m_config.Read(*file)) Complain(m_path, "sprite.cfg is damaged; using the keys read before the damage");
    }

    // The top-level keys: sub-pixel copies, opaque, blend, depth (and with it the kind)
    // and the fx list.
    int subPixel = m_config.GetInt("subpixel", 0);
    if (subPixel < 0) {
        Complain(m_path, Norv::CString::Formatted("subpixel %d is below 0; using 0", subPixel));
        subPixel = 0;
    } else if (subPixel > kMaxSubPixel) {
        Complain(m_path, Norv::CString::Formatted("subpixel %d is above %d; using %d", subPixel, kMaxSubPixel,
                                                  kMaxSubPixel));
        subPixel = kMaxSubPixel;
    }
    m_subPixel = subPixel;
    m_opaque = m_config.GetBool("opaque");
    int blend = m_config.GetInt("blend", 255);
    if (blend < 0 || blend > 255) {
        int clamped = std::clamp(blend, 0, 255);
        Complain(m_path, Norv::CString::Formatted("blend %d is outside 0 to 255; using %d", blend, clamped));
        blend = clamped;
    }
    m_alpha = blend;
    int depth = m_config.GetInt("depth", 32);
    if (depth != 8 && depth != 24 && depth != 32) {
        Complain(m_path, Norv::CString::Formatted("unknown depth %d; using 32", depth));
        depth = 32;
    }
    m_depth = depth;
    m_kind = depth == 8 ? Plimb::CRenderer::kKindCoverage : Plimb::CRenderer::kKindImage;
    Norv::CArray<int> fx;
    // Each unknown word is stored as kFxNone, which ApplyFx skips. Because every word keeps its
    // place, the fused invert-then-premultiply pass only runs when those are the first two words.
    for (const auto& word : SplitWords(m_config.GetString("fx"))) {
        if (word.EqualsNoCase("premultiply_alpha")) fx.Add(kFxPremultiplyAlpha);
        else if (word.EqualsNoCase("invert_alpha")) fx.Add(kFxInvertAlpha);
        else {
            if (!word.EqualsNoCase("none")) Complain(m_path, Norv::CString("unknown fx '") + word.View() + "' (ignored)");
            fx.Add(kFxNone);
        }
    }

    // The sequences, and which files of the folder are their frames.
    Norv::CArray<Norv::SDriveEntry> files;
    {
        Norv::CDirectoryScope scope(drive, m_path);
        // A folder that cannot be entered or listed gives an empty file list, and every sequence
        // then has no frames.
        if (!scope || !drive.List(files, false, true)) files.Clear();
    }
    Norv::CArray<Norv::CString> frameFiles;
    if (!m_config.HasFrame("sequences")) {
        Complain(m_path, "no sequences (the sprite has no frames)");
    } else {
        m_config.PushFrame("sequences");
        Norv::CArray<Norv::CString> names;
        m_config.GetNames(names);
        bool warnedFrames = false;
        for (const auto& name : names) {
            if (!m_config.HasFrame(name)) {
                Complain(m_path, Norv::CString("'sequences.") + name.View() + "' is not a sequence (ignored)");
                continue;
            }
            m_config.PushFrame(name);
            Norv::CString filetype = m_config.GetString("filetype");
            Norv::CString basename = m_config.GetString("basename");
            Norv::CArray<Norv::CString> matches;
            for (const auto& entry : files) {
                const Norv::CString& file = entry.name;
                // A file matches when it ends with filetype and its name before the last dot
                // starts with basename, both compared without regard to case.
                if (file.EqualsNoCase("sprite.cfg")) continue;
                if (!file.EndsWithNoCase(filetype)) continue;
                size_t dot = file.ReverseFind('.');
                Norv::CString stem = dot == Norv::CString::npos ? file : file.Left(dot);
                if (stem.GetLength() < basename.GetLength() ||
                    !stem.Left(basename.GetLength()).EqualsNoCase(basename))
                    continue;
                matches.Add(file);
            }
            std::sort(matches.begin(), matches.end(),
                      [](const Norv::CString& a, const Norv::CString& b) { return NaturalCompare(a, b) < 0; });
            CSequence sequence;
            // Each sequence's frames form one contiguous range of frameFiles. A file matched by
            // two sequences is listed, and later loaded, twice.
            sequence.firstFrame = static_cast<int>(frameFiles.GetSize());
            for (const auto& match : matches) {
                // The kMaxFrames cap counts frames across all sequences, and the warning is logged
                // only once.
                if (frameFiles.GetSize() >= static_cast<size_t>(kMaxFrames)) {
                    if (!warnedFrames)
                        Complain(m_path, Norv::CString::Formatted("more than %d frames; the rest are left out", kMaxFrames));
                    warnedFrames = true;
                    break;
                }
                frameFiles.Add(match);
            }
            // With no matches, lastFrame is firstFrame - 1, so GetFrameCount is 0.
            sequence.lastFrame = static_cast<int>(frameFiles.GetSize()) - 1;
            if (sequence.GetFrameCount() <= 0)
                Complain(m_path, Norv::CString("sequence '") + name.View() + "' has no frame files (" + basename.View() +
                                     "*" + filetype.View() + ")");
            Norv::CString loop = m_config.GetString("loop");
            sequence.loop = loop.EqualsNoCase("repeat") ? kLoopRepeat : loop.EqualsNoCase("bounce") ? kLoopBounce : kLoopNone;
            double length = m_config.GetDouble("Length", 0.0);
            // Negative, NaN and infinite lengths all become 0.
            if (!(length >= 0.0) || std::isinf(length)) {
                Complain(m_path, Norv::CString("sequence '") + name.View() + "' has a length that is not a time; using 0");
                length = 0.0;
            }
            sequence.length = static_cast<float>(length);
            for (int f = sequence.firstFrame; f <= sequence.lastFrame; ++f) sequence.frameList.push_back(f);
            // Bounce appends the frames back down, stopping before the first. Frames 0 to 3 give 0
            // 1 2 3 3 2 1.
            if (sequence.loop == kLoopBounce)
                for (int f = sequence.lastFrame; f >= sequence.firstFrame + 1; --f) sequence.frameList.push_back(f);
            const int count = sequence.GetFrameCount();
            // Example: length 1.4 with 4 frames gives 0.35 seconds per frame for repeat or none,
            // and 0.175 for bounce.
            const int divisor = sequence.loop == kLoopBounce ? 2 * count : count;
            sequence.secondsPerFrame = divisor > 0 ? static_cast<float>(length / divisor) : 0.0f;
            m_sequences.push_back(std::move(sequence));
            m_config.PopFrame();
        }
        m_config.PopFrame();
    }

    // The frames, loaded and prepared for the renderer.
    size_t variantBytes = 0;
    m_frames.reserve(frameFiles.GetSize());
    // Every listed file gets a CFrame, even one that fails to load, so frame indices match
    // frameFiles.
    for (const auto& name : frameFiles) {
        auto frame = std::make_unique<CFrame>();
        LoadFrame(drive, name, *frame, fx, variantBytes);
        m_frames.push_back(std::move(frame));
    }

    // The hot spot, read once the frames have given the sprite its size (offsets may be
    // a percentage of it).
    m_offsetX = ReadOffset(".offset.x", m_width);
    m_offsetY = ReadOffset(".offset.y", m_height);
    // m_loaded becomes true even when sequences or frames are missing, as long as sprite.cfg was
    // opened.
    m_loaded = true;
    return true;
}

void CSprite::DrawFrameCentred(Norv::CImage& destination, int frame, int cx, int cy) const {
    const CFrame* f = GetFrame(frame);
    if (!f || !f->image.HasPixels()) return;
    // Integer halving: a 33-wide frame centred at cx = 100 starts at x = 84.
    const int x = cx - f->image.GetWidth() / 2, y = cy - f->image.GetHeight() / 2;
    // Opaque sprites are blitted without their mask. Other sprites go through the renderer with
    // the frame's mask at alpha 255, ignoring m_alpha.
    if (m_opaque) {
        destination.Blit(f->image, x, y);
        return;
    }
    Plimb::CRenderer::Draw(x, y, f->image, destination, destination.GetClipRect(), f->mask, m_kind,
                           Plimb::CRenderer::kModeNormal, 255, 0x00FFFFFF);
}

CSpriteRef LoadSprite(Norv::CDrive& drive, const Norv::CString& folder) {
    auto sprite = std::make_shared<CSprite>();
    // A sprite object is returned even when Load fails.
    sprite->Load(drive, folder);  // a failure has been logged; the empty sprite draws nothing
    return sprite;
}

}  // namespace Bounzel
