#pragma once
// CSprite: an animated picture loaded from a sprite folder (a folder whose name ends in
// ".sprite") holding "sprite.cfg" and the frame images. A sprite has sequences, each a run
// of frames with a play length and a loop style; instances (CSpriteInstance) pick one.
// Frames are prepared once at load time for the renderer: converted, optionally
// premultiplied or alpha-inverted, given their masks and, when asked, shifted copies for
// positions between pixels. Sprites are shared: owners and instances hold a CSpriteRef.

#include <memory>
#include <vector>

#include "blitter/mask.h"
#include "foundation/config.h"
#include "foundation/containers.h"
#include "foundation/drive.h"
#include "foundation/handle_object.h"
#include "foundation/image.h"
#include "foundation/string.h"

namespace Bounzel {

class CSprite : public Norv::CHandleObject {
public:
    enum ELoop { kLoopNone = 0, kLoopRepeat = 1, kLoopBounce = 2 };
    enum EFX { kFxNone = 0, kFxPremultiplyAlpha = 1, kFxInvertAlpha = 2 };

    // Limits for descriptions from disk: more would only eat memory, never look better.
    static constexpr int kMaxSubPixel = 16;
    static constexpr int kMaxFrames = 4096;
    // Pixel bytes of all sub-pixel variants of one sprite; beyond it they are left out.
    static constexpr size_t kMaxVariantBytes = 64u << 20;

    struct CSequence {
        int firstFrame = 0;
        int lastFrame = -1;
        ELoop loop = kLoopNone;
        float length = 0.0f;          // seconds for one pass of the frame list
        float secondsPerFrame = 0.0f;
        std::vector<int> frameList;  // frame indices in play order
        int GetFrameCount() const { return lastFrame - firstFrame + 1; }
    };

    struct CFrame {
        Norv::CImage image;
        Plimb::CMask mask;
        Plimb::CMask flatMask;
        std::vector<std::unique_ptr<Norv::CImage>> variants;
        std::vector<Plimb::CMask> variantMasks;
        std::vector<Plimb::CMask> variantFlatMasks;
    };

    CSprite() = default;
    ~CSprite() override = default;
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Loads the sprite folder; false when its sprite.cfg cannot be read. Everything else
    // that is wrong is logged and loads as far as it can.
    bool Load(Norv::CDrive& drive, const Norv::CString& folder);
    bool IsLoaded() const { return m_loaded; }

    // The sprite's own sprite.cfg, for keys other parts of the game define.
    const Norv::CConfig& GetConfig() const { return m_config; }
    int GetSequenceCount() const { return static_cast<int>(m_sequences.size()); }
    const CSequence* GetSequence(int index) const;
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    const CFrame* GetFrame(int index) const;
    bool IsOpaque() const { return m_opaque; }
    int GetAlpha() const { return m_alpha; }
    int GetOffsetX() const { return m_offsetX; }
    int GetOffsetY() const { return m_offsetY; }
    int GetKind() const { return m_kind; }
    int GetDepth() const { return m_depth; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetSubPixel() const { return m_subPixel; }
    const Norv::CString& GetPath() const { return m_path; }
    Norv::CString GetDescription() const override;

    // Draws one frame centred on (cx, cy) at full opacity, offsets aside: the busy sign
    // of the frame overlay.
    void DrawFrameCentred(Norv::CImage& destination, int frame, int cx, int cy) const;

    // Frame file order: runs of digits by value, other text without regard to case.
    static int NaturalCompare(std::string_view a, std::string_view b);
    // The "fx" list as words: split at white space, double quotes group.
    static std::vector<Norv::CString> SplitWords(std::string_view text);
    // Applies the "fx" list to one frame image.
    static void ApplyFx(Norv::CImage& image, const Norv::CArray<int>& fx);
    // Builds the n x n shifted copies of a frame (and their masks). premultiplied: the
    // frame's colours are already multiplied by alpha, so its transparent pixels stay black.
    // False, with no copies left behind, when they cannot be made (a frame too close to
    // the image side limit for its border, or no memory); the frame then draws at whole
    // pixels.
    static bool MakeVariants(CFrame& frame, int n, bool premultiplied = false);
    // Whether applying the "fx" list leaves colours multiplied by alpha.
    static bool EndsPremultiplied(const Norv::CArray<int>& fx);
    // The variant for the fractional parts of a fine position.
    static int VariantIndex(int n, float fx, float fy);

private:
    void LoadFrame(Norv::CDrive& drive, const Norv::CString& name, CFrame& frame, const Norv::CArray<int>& fx,
                   size_t& variantBytes);
    int ReadOffset(const char* key, int largest) const;

    Norv::CConfig m_config;
    std::vector<CSequence> m_sequences;
    std::vector<std::unique_ptr<CFrame>> m_frames;
    Norv::CString m_path;
    bool m_loaded = false;
    bool m_opaque = false;
    int m_alpha = 255;
    int m_offsetX = 0, m_offsetY = 0;
    int m_kind = 1;
    int m_depth = 32;
    int m_width = 0, m_height = 0;
    int m_subPixel = 0;
};

using CSpriteRef = std::shared_ptr<CSprite>;

// Loads a sprite to share; an empty sprite (that draws nothing) when it cannot be read,
// with a line in the log.
CSpriteRef LoadSprite(Norv::CDrive& drive, const Norv::CString& folder);

}  // namespace Bounzel
