// The generated asset tree: every name the game loads exists, in the format its reader
// expects (fonts, sprites, pictures, sounds, music, formations, credits), and two runs
// write the same bytes.

#include <gtest/gtest.h>
#include <png.h>
#include <vorbis/vorbisfile.h>
#include <mpg123.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "generator.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;
using namespace AssetGen;

namespace {

// The tree under test: the one the ctest set-up wrote, or one made here.
const fs::path& Tree() {
    // Built once per process by a static lambda. ASSETGEN_TREE is used only when it holds an
    // assets folder; otherwise the whole tree is generated into a scratch folder that is itself
    // static, so it outlives the lambda. A generation failure is reported in whichever test first
    // calls Tree().
    static fs::path tree = [] {
        if (const char* env = std::getenv("ASSETGEN_TREE"); env && fs::exists(fs::path(env) / "assets")) return fs::path(env);
        static BounzelTest::CScratchFolder own("bounzel_assetgen_tree");  // removed at exit
        COutput out(own.Path().string(), true);
        EXPECT_TRUE(GenerateAll(out));
        return own.Path();
    }();
    return tree;
}

// Reads a whole file as bytes; a file that cannot be opened gives an empty vector rather than an
// error.
std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& p) {
    const std::vector<uint8_t> b = ReadAll(p);
    return std::string(b.begin(), b.end());
}

struct SPng {
    bool ok = false;
    int width = 0, height = 0, colourType = -1, bitDepth = 0;
    std::vector<uint8_t> rgba;  // expanded to 8-bit RGBA
};

// Decodes a PNG into 8-bit RGBA: palettes and small bit depths are expanded, grey is copied to
// red, green and blue, and a 0xFF alpha byte is added where none exists. colourType and bitDepth
// are read before these transforms, so they report the file as stored, while rgba has four bytes
// per pixel; a 20x20 frame gives 1600 bytes. A failure returns an SPng whose ok is false.
SPng ReadPng(const fs::path& p) {
    SPng r;
    FILE* volatile f = std::fopen(p.string().c_str(), "rb");
    if (!f) return r;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    volatile bool ok = false;
    // libpng jumps back here on a decoding error; f and ok are volatile so their values survive
    // that jump, and the clean-up below runs on both paths.
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_read_info(png, info);
        r.width = int(png_get_image_width(png, info));
        r.height = int(png_get_image_height(png, info));
        r.colourType = png_get_color_type(png, info);
        r.bitDepth = png_get_bit_depth(png, info);
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        r.rgba.resize(size_t(r.width) * r.height * 4);
        rows.resize(size_t(r.height));
        // Each row pointer aims into rgba, width * 4 bytes apart, so png_read_image fills the
        // vector directly.
        for (int y = 0; y < r.height; ++y) rows[size_t(y)] = &r.rgba[size_t(y) * r.width * 4];
        png_read_image(png, rows.data());
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    if (!ok) return SPng();
    r.ok = true;
    return r;
}

// A sprite folder read the way the game reads it: sprite.cfg through the game's own
// configuration reader, then the frame files each sequence names.
struct SSpriteInfo {
    bool ok = false;
    Norv::CConfig cfg;
    std::vector<std::vector<fs::path>> sequences;
    int maxW = 0, maxH = 0;
};

// Natural order as the sprite loader sorts: digit runs by value, the rest without case.
bool NaturalLess(const std::string& a, const std::string& b) {
    // Compares two names piece by piece. When both sides stand on a digit, the whole digit runs
    // are compared by value; otherwise single characters are compared without case. For example,
    // frame2 and frame10 agree on frame, then 2 < 10 puts frame2 first, where a plain string
    // compare would put it last.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            const long va = std::stol(a.substr(i, ei - i)), vb = std::stol(b.substr(j, ej - j));
            // Equal values, as in 01 and 1, move both sides past their runs and compare what
            // follows.
            if (va != vb) return va < vb;
            i = ei;
            j = ej;
        } else {
            const int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[j]));
            if (ca != cb) return ca < cb;
            ++i;
            ++j;
        }
    }
    // When one side runs out, the one with less left is smaller, so a prefix sorts first and equal
    // names give false.
    return a.size() - i < b.size() - j;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads sprite.cfg through the game's CConfig and returns ok false when that fails. For each
// sequence under the sequences frame, a frame file is any regular file in the folder whose
// lowercased name ends with the filetype and whose stem starts with the basename. Frames are
// sorted naturally, and maxW and maxH grow to the largest frame of any sequence. A frame that is
// not a readable PNG still adds its path but counts as 0 by 0.
SSpriteInfo ReadSprite(const fs::path& folder) {
    SSpriteInfo s;
    if (!s.cfg.ReadFile(Norv::CString((folder / "sprite.cfg").string()))) return s;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(e.path().filename().string());
    s.cfg.PushFrame("sequences");
    Norv::CArray<Norv::CString> names;
    s.cfg.GetNames(names);
    for (size_t i = 0; i < names.GetSize(); ++i) {
        // PushFrame makes basename and filetype read relative to this sequence; PopFrame below
        // returns to the sequences frame for the next name.
        s.cfg.PushFrame(names[i]);
        const std::string base = Lower(s.cfg.GetString("basename").ToStdString());
        const std::string type = Lower(s.cfg.GetString("filetype").ToStdString());
        std::vector<std::string> frames;
        for (const std::string& f : files) {
            const std::string lf = Lower(f);
            // The stem ends at the first dot, so with basename frame a file Frame10.png has stem
            // frame10 and matches.
            const std::string stem = lf.substr(0, lf.find('.'));
            if (lf.size() >= type.size() && lf.compare(lf.size() - type.size(), type.size(), type) == 0 &&
                stem.compare(0, base.size(), base) == 0)
                frames.push_back(f);
        }
        std::sort(frames.begin(), frames.end(), NaturalLess);
        std::vector<fs::path> paths;
        for (const std::string& f : frames) {
            paths.push_back(folder / f);
            const SPng png = ReadPng(folder / f);
            s.maxW = std::max(s.maxW, png.width);
            s.maxH = std::max(s.maxH, png.height);
        }
        s.sequences.push_back(paths);
        s.cfg.PopFrame();
    }
    s.cfg.PopFrame();
    s.ok = true;
    return s;
}

// Every name the game asks for, in one place. Sprites are folders ("*.sprite").
const char* const kManifest[] = {
    // Application: fonts, pointer, busy sprite, interface sounds.
    "assets/system/fonts/system.fnt", "assets/system/fonts/arial28.fnt", "assets/system/fonts/title.fnt",
    "assets/system/fonts/smallarial.fnt", "assets/system/mousecursor.sprite", "assets/system/cd.sprite",
    "assets/system/background.png", "assets/system/sounds/buttonpress.wav", "assets/system/sounds/error.wav",
    "assets/system/sounds/hover.wav", "assets/system/sounds/fade.wav", "assets/system/sounds/ping.wav",
    "assets/system/sounds/blockhit.wav",
    // The game mode: tiles, effects, HUD, pictures, sounds, music.
    "assets/gamemode/tile sprites/mirror a.sprite", "assets/gamemode/tile sprites/mirror b.sprite",
    "assets/gamemode/tile sprites/fixed mirror a.sprite", "assets/gamemode/tile sprites/fixed mirror b.sprite",
    "assets/gamemode/tile sprites/clockwise.sprite", "assets/gamemode/tile sprites/anticlockwise.sprite",
    "assets/gamemode/tile sprites/random.sprite", "assets/gamemode/tile sprites/ballkiller.sprite",
    "assets/gamemode/tile sprites/pill.sprite", "assets/gamemode/tile sprites/pill50.sprite",
    "assets/gamemode/tile sprites/speedup.sprite", "assets/gamemode/tile sprites/slowdown.sprite",
    "assets/gamemode/tile sprites/right.sprite", "assets/gamemode/tile sprites/left.sprite",
    "assets/gamemode/tile sprites/up.sprite", "assets/gamemode/tile sprites/down.sprite",
    "assets/gamemode/tile sprites/transporter.sprite", "assets/gamemode/tile sprites/explosive.sprite",
    "assets/gamemode/tile sprites/shield.sprite", "assets/gamemode/tile sprites/weakshield.sprite",
    "assets/gamemode/tile sprites/slime.sprite", "assets/gamemode/tile sprites/ice.sprite",
    "assets/gamemode/tile sprites/fire.sprite", "assets/gamemode/tile sprites/extralife.sprite",
    "assets/gamemode/tile sprites/glass.sprite", "assets/gamemode/tile sprites/ball.sprite",
    "assets/gamemode/tile sprites/block1.sprite", "assets/gamemode/tile sprites/block6.sprite",
    "assets/gamemode/sprites/ball glow.sprite", "assets/gamemode/sprites/mirror a glow.sprite",
    "assets/gamemode/sprites/mirror b glow.sprite", "assets/gamemode/sprites/flame.sprite",
    "assets/gamemode/sprites/spark.sprite", "assets/gamemode/sprites/explosion particle.sprite",
    "assets/gamemode/sprites/transporter particle.sprite", "assets/gamemode/sprites/slime particle.sprite",
    "assets/gamemode/sprites/particle glow.sprite", "assets/gamemode/sprites/flare.sprite",
    "assets/gamemode/sprites/points10.sprite", "assets/gamemode/sprites/points50.sprite",
    "assets/gamemode/sprites/extralife.sprite", "assets/gamemode/sprites/reticule.sprite",
    "assets/gamemode/sprites/notile.sprite", "assets/gamemode/sprites/watch this.sprite",
    "assets/gamemode/sprites/kid mode.sprite", "assets/gamemode/sprites/life.sprite",
    "assets/gamemode/sprites/hud pills.sprite", "assets/gamemode/sprites/hud score.sprite",
    "assets/gamemode/misc/level complete.sprite", "assets/gamemode/misc/game over.sprite",
    "assets/gamemode/misc/pack complete.sprite", "assets/gamemode/misc/extralife.png",
    "assets/gamemode/background1.png", "assets/gamemode/music/cyber1.mp3", "assets/gamemode/music/complete.mp3",
    "assets/gamemode/sounds/twist.wav", "assets/gamemode/sounds/push.wav", "assets/gamemode/sounds/blockhit.wav",
    "assets/gamemode/sounds/edgehit.wav", "assets/gamemode/sounds/ping.wav", "assets/gamemode/sounds/poof.wav",
    "assets/gamemode/sounds/slowdown.wav", "assets/gamemode/sounds/random.wav", "assets/gamemode/sounds/mud.wav",
    "assets/gamemode/sounds/mirrorbreak.wav", "assets/gamemode/sounds/explosion.wav",
    "assets/gamemode/sounds/collect.wav", "assets/gamemode/sounds/transport.wav", "assets/gamemode/sounds/icehit.wav",
    "assets/gamemode/sounds/extinguish.wav", "assets/gamemode/sounds/ricochet.wav", "assets/gamemode/sounds/vanish.wav",
    "assets/gamemode/sounds/nomirror.wav", "assets/gamemode/sounds/mirrordown.wav", "assets/gamemode/sounds/blip.wav",
    "assets/gamemode/sounds/fade.wav",
    // Title screen and level select.
    "assets/titlemode/ball.sprite", "assets/titlemode/minilogo.sprite", "assets/titlemode/miniminilogo.sprite",
    "assets/titlemode/sliderscale.sprite", "assets/titlemode/sliderbutton.sprite", "assets/titlemode/playbutton.sprite",
    "assets/titlemode/optionsbutton.sprite", "assets/titlemode/scoresbutton.sprite", "assets/titlemode/quitbutton.sprite",
    "assets/titlemode/music/cyber.ogg", "assets/titlemode/bobs", "assets/levelselect/levelbutton1.sprite",
    "assets/levelselect/leftbutton.sprite", "assets/levelselect/rightbutton.sprite",
    // Mini games.
    "assets/minigames/back.png", "assets/minigames/skeetshoot/pill.sprite", "assets/minigames/skeetshoot/pill2.sprite",
    "assets/minigames/skeetshoot/spikeyball.sprite", "assets/minigames/skeetshoot/glow.sprite",
    "assets/minigames/skeetshoot/gunflame.sprite", "assets/minigames/slidepuzzle/ball.sprite",
    "assets/minigames/slidepuzzle/puzimages/bounzel.png", "assets/minigames/slidepuzzle/extralife3d.png",
    "assets/minigames/dureza/buttonoff.sprite", "assets/minigames/dureza/buttonon.sprite",
    "assets/minigames/dureza/dureza.sprite", "assets/minigames/dureza/ball.sprite",
    "assets/minigames/dureza/extralife3d.png",
    // Credits and brand.
    "assets/credits/credits.txt", "brand/splash.png",
};

// Every manifest entry must exist. A .sprite entry must also read as a sprite with at least one
// sequence, each with at least one frame. The bobs entry is a folder and is checked only for
// existence here.
TEST(AssetTree, EveryNameTheGameLoadsExists) {
    for (const char* name : kManifest) {
        const fs::path p = Tree() / name;
        EXPECT_TRUE(fs::exists(p)) << name;
        if (std::string(name).ends_with(".sprite")) {
            const SSpriteInfo s = ReadSprite(p);
            ASSERT_TRUE(s.ok) << name;
            ASSERT_FALSE(s.sequences.empty()) << name;
            for (const auto& seq : s.sequences) EXPECT_FALSE(seq.empty()) << name << " has a sequence without frames";
        }
    }
}

TEST(AssetTree, EverySpriteFrameIsAnRgbaPngAndOpaqueTilesCoverTheirCell) {
    int sprites = 0;
    // Walks the whole assets tree, taking only folders named *.sprite; the frame checks use the
    // format as stored, before ReadPng's expansion.
    for (const auto& e : fs::recursive_directory_iterator(Tree() / "assets")) {
        if (!e.is_directory() || e.path().extension() != ".sprite") continue;
        ++sprites;
        const SSpriteInfo s = ReadSprite(e.path());
        ASSERT_TRUE(s.ok) << e.path();
        const bool opaque = s.cfg.GetBool("opaque");
        for (const auto& seq : s.sequences)
            for (const fs::path& f : seq) {
                const SPng png = ReadPng(f);
                ASSERT_TRUE(png.ok) << f;
                EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB_ALPHA) << f;
                EXPECT_EQ(png.bitDepth, 8) << f;
                // A frame that draws nothing is a mistake in a painter.
                int visible = 0;
                // Byte 3 of every four is alpha. A frame counts as drawing something if any alpha
                // is above 0, and an opaque sprite needs 255 in every pixel.
                for (size_t i = 3; i < png.rgba.size(); i += 4) visible += png.rgba[i] > 0;
                EXPECT_GT(visible, 0) << f;
                if (opaque) {
                    for (size_t i = 3; i < png.rgba.size(); i += 4) ASSERT_EQ(png.rgba[i], 255) << f;
                }
            }
    }
    EXPECT_GE(sprites, 80);
}

TEST(AssetTree, TileSpritesNameTheirCellKind) {
    // The 25 cell kinds that game.controller may name; the final comparison with seen also
    // requires each of them to appear in some tile.
    const std::set<std::string> keywords = {
        "block", "mirrora", "mirrorb", "fixedmirrora", "fixedmirrorb", "clockwise", "anticlockwise", "random",
        "ballkiller", "pill", "speedup", "slowdown", "right", "left", "up", "down", "transporter", "explosive",
        "shield", "weakshield", "slime", "ice", "fire", "extralife", "glass"};
    std::set<std::string> seen;
    for (const auto& e : fs::directory_iterator(Tree() / "assets/gamemode/tile sprites")) {
        const std::string name = e.path().stem().string();
        const SSpriteInfo s = ReadSprite(e.path());
        ASSERT_TRUE(s.ok) << name;
        // The ball is not held to the 20x20 cell size, and only its horizontal hot spot is
        // checked.
        if (name == "ball") {
            EXPECT_EQ(s.cfg.GetString("offset.x").ToStdString(), "50%");
            continue;
        }
        EXPECT_EQ(s.maxW, 20) << name;
        EXPECT_EQ(s.maxH, 20) << name;
        const std::string kw = s.cfg.GetString("game.controller").ToStdString();
        EXPECT_TRUE(keywords.count(kw)) << name << " names the unknown kind '" << kw << "'";
        seen.insert(kw);
        if (kw == "pill") {
            // A pill without game.points is read as 10, so only pill50 must set 50.
            EXPECT_EQ(s.cfg.GetInt("game.points", 10), name == "pill50" ? 50 : 10) << name;
        }
    }
    EXPECT_EQ(seen, keywords);  // every kind of cell has a tile
    // Mirrors crack: a whole frame and a cracked one.
    EXPECT_EQ(ReadSprite(Tree() / "assets/gamemode/tile sprites/mirror a.sprite").sequences[0].size(), 2u);
    EXPECT_EQ(ReadSprite(Tree() / "assets/gamemode/tile sprites/mirror b.sprite").sequences[0].size(), 2u);
    const SSpriteInfo fire = ReadSprite(Tree() / "assets/gamemode/tile sprites/fire.sprite");
    EXPECT_GT(fire.sequences[0].size(), 1u);
    EXPECT_EQ(fire.cfg.GetString("sequences.frame.loop").ToStdString(), "repeat");
}

TEST(AssetTree, HotSpotsMatchHowTheScreensPlaceTheirSprites) {
    // Each row names a sprite and the offset.x and offset.y it must carry. A missing key reads as
    // 0 through the default below, so rows expecting 0 pass with or without the key.
    const struct { const char* sprite; const char* x; const char* y; } spots[] = {
        {"assets/gamemode/sprites/hud score.sprite", "100%", "0"},
        {"assets/gamemode/sprites/hud pills.sprite", "0", "0"},
        {"assets/gamemode/sprites/mirror a glow.sprite", "10", "10"},
        {"assets/gamemode/sprites/reticule.sprite", "0", "0"},
        {"assets/gamemode/sprites/ball glow.sprite", "50%", "50%"},
        {"assets/titlemode/minilogo.sprite", "50%", "0"},
        {"assets/titlemode/playbutton.sprite", "50%", "50%"},
        {"assets/levelselect/levelbutton1.sprite", "0", "0"},
        {"assets/system/mousecursor.sprite", "0", "0"},
        {"assets/system/cd.sprite", "50%", "50%"},
    };
    for (const auto& s : spots) {
        const SSpriteInfo info = ReadSprite(Tree() / s.sprite);
        ASSERT_TRUE(info.ok) << s.sprite;
        EXPECT_EQ(info.cfg.GetString("offset.x", "0").ToStdString(), s.x) << s.sprite;
        EXPECT_EQ(info.cfg.GetString("offset.y", "0").ToStdString(), s.y) << s.sprite;
    }
    // Title buttons: a normal and a lit frame, for the hover frame 1.
    for (const char* b : {"playbutton", "optionsbutton", "scoresbutton", "quitbutton"})
        EXPECT_EQ(ReadSprite(Tree() / "assets/titlemode" / (std::string(b) + ".sprite")).sequences[0].size(), 2u) << b;
    // The level buttons are 30x30: the game centres the number 15 pixels in.
    const SSpriteInfo level = ReadSprite(Tree() / "assets/levelselect/levelbutton1.sprite");
    EXPECT_EQ(level.maxW, 30);
    EXPECT_EQ(level.maxH, 30);
}

TEST(AssetTree, BackgroundsAre640x480PalettePictures) {
    // colourType and bitDepth describe the stored file, so these three must be saved with an 8-bit
    // palette even though ReadPng expands them.
    for (const char* bg : {"assets/system/background.png", "assets/gamemode/background1.png", "assets/minigames/back.png"}) {
        const SPng png = ReadPng(Tree() / bg);
        ASSERT_TRUE(png.ok) << bg;
        EXPECT_EQ(png.width, 640) << bg;
        EXPECT_EQ(png.height, 480) << bg;
        EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE) << bg;
        EXPECT_EQ(png.bitDepth, 8) << bg;
    }
    const SPng puzzle = ReadPng(Tree() / "assets/minigames/slidepuzzle/puzimages/bounzel.png");
    EXPECT_EQ(puzzle.width, 400);
    EXPECT_EQ(puzzle.height, 400);
    const SPng life = ReadPng(Tree() / "assets/minigames/dureza/extralife3d.png");
    EXPECT_EQ(life.width, 55);
    EXPECT_EQ(life.height, 25);
    // Some pixels are lit and most are black: each lit one becomes a ball.
    int lit = 0;
    // A pixel is lit when any of red, green and blue is non-zero; of the 55 * 25 = 1375 pixels,
    // more than 40 and fewer than 400 may be lit.
    for (size_t i = 0; i < life.rgba.size(); i += 4) lit += (life.rgba[i] | life.rgba[i + 1] | life.rgba[i + 2]) != 0;
    EXPECT_GT(lit, 40);
    EXPECT_LT(lit, 400);
    // The brand splash fades into the start screen's colour at its border.
    const SPng splash = ReadPng(Tree() / "brand/splash.png");
    ASSERT_TRUE(splash.ok);
    // The top-left pixel stands for the border colour: red 8, green 10, blue 24.
    EXPECT_EQ(splash.rgba[0], 8);
    EXPECT_EQ(splash.rgba[1], 10);
    EXPECT_EQ(splash.rgba[2], 24);
}

// A .fnt file read by the rules of the game's font loader.
TEST(AssetTree, FontsDescribeEveryPrintableCharacterOnGreyPages) {
    // Each line is a tag followed by key=value words, with values read by atoi, so anything
    // non-numeric counts as 0. The common record must come once and first, and gives the page
    // count, page size, base and LineHeight, the last kept as a quarter. Every other record must
    // be a char with an id, and is stored by that id.
    for (const char* name : {"system", "arial28", "title", "smallarial"}) {
        const fs::path dir = Tree() / "assets/system/fonts";
        std::istringstream in(ReadText(dir / (std::string(name) + ".fnt")));
        std::string line;
        int pages = 0, scaleW = 0, scaleH = 0, base = -1, lineHeight = 0, maxHeight = 0;
        std::map<int, std::map<std::string, int>> glyphs;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string tag, kv;
            if (!(words >> tag)) continue;
            std::map<std::string, int> keys;
            while (words >> kv) {
                const size_t eq = kv.find('=');
                ASSERT_NE(eq, std::string::npos) << line;
                keys[kv.substr(0, eq)] = std::atoi(kv.substr(eq + 1).c_str());
            }
            if (tag == "common") {
                ASSERT_EQ(base, -1) << "one common record, before the characters";
                // Keys are matched with their case, Pages and LineHeight included. A missing key
                // reads as 0 through operator[], so a common record without Pages fails the page
                // check below.
                pages = keys["Pages"]; scaleW = keys["scaleW"]; scaleH = keys["scaleH"];
                base = keys["base"]; lineHeight = keys["LineHeight"] / 4;
            } else {
                ASSERT_EQ(tag, "char") << name << ": every other record is a character";
                ASSERT_GE(base, 0) << "the common record comes first";
                ASSERT_TRUE(keys.count("id"));
                glyphs[keys["id"]] = keys;
                maxHeight = std::max(maxHeight, keys["height"]);
            }
        }
        ASSERT_GE(pages, 1) << name;
        std::vector<SPng> pageImages;
        for (int p = 0; p < pages; ++p) {
            // Page files are named after the font with _0 and the page number, as system_00.png
            // for page 0; each must be grey and exactly scaleW by scaleH.
            const SPng png = ReadPng(dir / (std::string(name) + "_0" + std::to_string(p) + ".png"));
            ASSERT_TRUE(png.ok) << name << " page " << p;
            EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_GRAY) << name;  // one byte of coverage per pixel
            EXPECT_EQ(png.width, scaleW);
            EXPECT_EQ(png.height, scaleH);
            pageImages.push_back(png);
        }
        // Printable ASCII, 32 through 126, must all be present with positive size and advance and
        // a rectangle inside its page. Ink is counted in the first channel of that rectangle,
        // which after ReadPng's grey expansion equals the stored grey value; the space must have
        // none and every other character some.
        for (int id = 32; id < 127; ++id) {
            ASSERT_TRUE(glyphs.count(id)) << name << " lacks character " << id;
            auto& g = glyphs[id];
            EXPECT_GT(g["width"], 0) << name << " " << id;
            EXPECT_GT(g["height"], 0) << name << " " << id;
            EXPECT_GT(g["xadvance"], 0) << name << " " << id;
            ASSERT_LT(g["page"], pages);
            EXPECT_LE(g["x"] + g["width"], scaleW);
            EXPECT_LE(g["y"] + g["height"], scaleH);
            // Ink where a visible character should have it, none for the blank.
            const SPng& page = pageImages[size_t(g["page"])];
            int ink = 0;
            for (int y = g["y"]; y < g["y"] + g["height"]; ++y)
                for (int x = g["x"]; x < g["x"] + g["width"]; ++x) ink += page.rgba[(size_t(y) * page.width + x) * 4] > 0;
            if (id == 32) {
                EXPECT_EQ(ink, 0) << name;
            } else {
                EXPECT_GT(ink, 0) << name << " " << char(id);
            }
            // The baseline sits inside the line, and glyphs hang from it sensibly.
            const int yOffset = g["yoffset"] - base / 4;
            EXPECT_GE(yOffset, -lineHeight) << name << " " << id;
            EXPECT_LE(yOffset, lineHeight) << name << " " << id;
        }
        EXPECT_GT(lineHeight, 0);
        if (std::string(name) == "arial28") {
            EXPECT_GE(maxHeight, 22);
            EXPECT_LE(maxHeight, 30);
        }
    }
}

struct SWav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<float> samples;
};

// Reads the fields at fixed offsets of a 44-byte header: channels at 22, rate at 24, bits at 34
// and the data length at 40, with samples from 44 on. Each little-endian 16-bit sample is divided
// by 32768, giving a range of -1 up to just under 1. A file under 44 bytes, or one without RIFF
// and WAVE, gives all zeros and no samples.
SWav ReadWav(const fs::path& p) {
    SWav w;
    const std::vector<uint8_t> b = ReadAll(p);
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return w;
    auto u16 = [&](size_t o) { return int(b[o] | (b[o + 1] << 8)); };
    auto u32 = [&](size_t o) { return uint32_t(b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (uint32_t(b[o + 3]) << 24)); };
    w.channels = u16(22);
    w.rate = int(u32(24));
    w.bits = u16(34);
    const uint32_t len = u32(40);
    // Stops at the declared data length or the end of the file, whichever comes first, so a short
    // file does not read past its bytes.
    for (size_t i = 44; i + 1 < 44 + size_t(len) && i + 1 < b.size(); i += 2) w.samples.push_back(float(int16_t(u16(i))) / 32768.0f);
    return w;
}

TEST(AssetTree, SoundEffectsAreShortCleanSixteenBitWavs) {
    // 10^(-1/20) is about 0.891, the amplitude of -1 dBFS; the length limit of 1.5 s is 66150
    // samples at 44100 Hz. Every file in the two folders is read, and the floor of 27 matches the
    // sound names listed in kManifest for these folders.
    const float ceiling = std::pow(10.0f, -1.0f / 20.0f);
    int count = 0;
    for (const char* dir : {"assets/system/sounds", "assets/gamemode/sounds"})
        for (const auto& e : fs::directory_iterator(Tree() / dir)) {
            ++count;
            const SWav w = ReadWav(e.path());
            ASSERT_EQ(w.channels, 1) << e.path();
            EXPECT_EQ(w.rate, 44100) << e.path();
            EXPECT_EQ(w.bits, 16) << e.path();
            ASSERT_FALSE(w.samples.empty()) << e.path();
            EXPECT_LT(w.samples.size(), size_t(44100 * 1.5)) << e.path();
            float peak = 0;
            for (float s : w.samples) peak = std::max(peak, std::fabs(s));
            EXPECT_LE(peak, ceiling + 1e-4f) << e.path() << " peaks above -1 dBFS";
            EXPECT_GT(peak, 0.05f) << e.path() << " is nearly silent";
            // Starting and ending at silence is what keeps them from clicking.
            EXPECT_LT(std::fabs(w.samples.front()), 0.01f) << e.path();
            EXPECT_LT(std::fabs(w.samples.back()), 0.01f) << e.path();
        }
    EXPECT_GE(count, 27);
}

// Decoded music: interleaved stereo floats.
std::vector<float> DecodeOgg(const fs::path& p, int& rate) {
    OggVorbis_File vf;
    std::vector<float> out;
    if (ov_fopen(p.string().c_str(), &vf) != 0) return out;
    rate = int(ov_info(&vf, -1)->rate);
    float** pcm;
    int section;
    long n;
    while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0)
        for (long i = 0; i < n; ++i) {
            out.push_back(pcm[0][i]);
            out.push_back(pcm[1][i]);
        }
    ov_clear(&vf);
    return out;
}

// Asks mpg123 for float output and gapless decoding, so encoder padding is trimmed and the bytes
// can be read straight as floats. A file that cannot be opened gives an empty result.
std::vector<float> DecodeMp3(const fs::path& p, int& rate) {
    std::vector<float> out;
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0);
    if (mpg123_open(h, p.string().c_str()) != MPG123_OK) { mpg123_delete(h); return out; }
    long r;
    int ch, enc;
    mpg123_getformat(h, &r, &ch, &enc);
    rate = int(r);
    std::vector<unsigned char> buf(65536);
    size_t done = 0;
    int err;
    // A read that ends the stream may still return bytes. The loop keeps them by running while
    // done > 0, then leaves through the break below once the error code is neither OK nor a new
    // format.
    while ((err = mpg123_read(h, buf.data(), buf.size(), &done)) == MPG123_OK || err == MPG123_NEW_FORMAT || done > 0) {
        const float* f = reinterpret_cast<const float*>(buf.data());
        out.insert(out.end(), f, f + done / sizeof(float));
        if (err != MPG123_OK && err != MPG123_NEW_FORMAT) break;
    }
    mpg123_close(h);
    mpg123_delete(h);
    return out;
}

// The join of a loop: the step from its last frame back to its first is no bigger
// than the steps the music takes anyway.
void ExpectCleanLoop(const std::vector<float>& s, const std::string& what) {
    ASSERT_GT(s.size(), 4u);
    std::vector<float> steps;
    for (size_t i = 2; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 2]));
    std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 999 / 1000), steps.end());
    const float typical = steps[steps.size() * 999 / 1000];
    for (int ch = 0; ch < 2; ++ch) {
        const float jump = std::fabs(s[size_t(ch)] - s[s.size() - 2 + size_t(ch)]);
        EXPECT_LE(jump, std::max(typical, 0.01f)) << what << " clicks at its loop point";
    }
}

// The expected length is bars * 4 * 60 / tempo seconds. For cyber1.mp3 that is 32 * 4 * 60 / 126 =
// 60.95 s, or 2688000 frames at 44100 Hz. The title loop at 110 gives about 69.8 s, and both are
// above the 30 s floor.
TEST(AssetTree, MusicDecodesLoopsCleanlyAndStaysBelowClipping) {
    int rate = 0;
    const std::vector<float> title = DecodeOgg(Tree() / "assets/titlemode/music/cyber.ogg", rate);
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(rate, 44100);
    EXPECT_GT(title.size() / 2, size_t(44100 * 30));
    // Both loops decode to exactly their length (32 bars), with no encoder padding.
    EXPECT_EQ(title.size() / 2, size_t(std::lround(32 * 4 * 60.0 / 110 * 44100)));
    ExpectCleanLoop(title, "cyber.ogg");
    const std::vector<float> game = DecodeMp3(Tree() / "assets/gamemode/music/cyber1.mp3", rate);
    ASSERT_FALSE(game.empty());
    EXPECT_EQ(rate, 44100);
    EXPECT_GT(game.size() / 2, size_t(44100 * 30));
    EXPECT_EQ(game.size() / 2, size_t(std::lround(32 * 4 * 60.0 / 126 * 44100)));
    ExpectCleanLoop(game, "cyber1.mp3");
    const std::vector<float> jingle = DecodeMp3(Tree() / "assets/gamemode/music/complete.mp3", rate);
    EXPECT_GT(jingle.size() / 2, size_t(44100 * 2));
    EXPECT_LT(jingle.size() / 2, size_t(44100 * 8));
    // Loudness: the two loops within 3 dB of each other, and nothing clips.
    auto rms = [](const std::vector<float>& s) {
        double sum = 0;
        for (float v : s) sum += double(v) * v;
        return 10.0 * std::log10(sum / double(s.size()));
    };
    EXPECT_NEAR(rms(title), rms(game), 3.0);
    for (const auto* s : {&title, &game, &jingle})
        for (float v : *s) ASSERT_LT(std::fabs(v), 1.0f);
}

// The loop as rendered (before encoding) joins exactly: the sample after the last is
// the first one again.
TEST(AssetTree, RenderedLoopIsPeriodic) {
    SSongStyle s;
    s.bars = 8;
    s.tempo = 140;
    // 8 * 4 * 60 / 140 s at 44100 Hz is exactly 604800 frames, so the stereo vector must hold
    // 1209600 floats.
    const std::vector<float> loop = RenderSong(s);
    const size_t frames = size_t(std::lround(8 * 4 * 60.0 / 140 * 44100));
    ASSERT_EQ(loop.size(), frames * 2);
    ExpectCleanLoop(loop, "an 8-bar loop");
}

TEST(AssetTree, FormationsHoldBallsNearTheCentre) {
    int files = 0;
    // Only .asc files count, with the extension compared in lower case. A line is a vertex when
    // its first word is Vertex and it has at least four words. X:, Y: and Z: words set the
    // coordinates through w[0] - 'X', giving 0, 1 and 2, and a coordinate that is not given stays
    // 0.
    for (const auto& e : fs::directory_iterator(Tree() / "assets/titlemode/bobs")) {
        if (Lower(e.path().extension().string()) != ".asc") continue;
        ++files;
        std::istringstream in(ReadText(e.path()));
        std::string line;
        std::vector<std::array<double, 3>> bobs;
        while (std::getline(in, line)) {
            std::istringstream ws(line);
            std::vector<std::string> words;
            for (std::string w; ws >> w;) words.push_back(w);
            if (words.size() < 4 || words[0] != "Vertex") continue;
            std::array<double, 3> p{0, 0, 0};
            for (const std::string& w : words)
                if (w.size() > 2 && w[1] == ':' && (w[0] == 'X' || w[0] == 'Y' || w[0] == 'Z'))
                    p[size_t(w[0] - 'X')] = std::atof(w.c_str() + 2);
            bobs.push_back(p);
        }
        ASSERT_GE(bobs.size(), 20u) << e.path();
        // The centre is the mean of all vertices, and every vertex must lie within 13 units of it.
        std::array<double, 3> c{0, 0, 0};
        for (const auto& b : bobs)
            for (int k = 0; k < 3; ++k) c[size_t(k)] += b[size_t(k)] / double(bobs.size());
        for (const auto& b : bobs) {
            const double r = std::sqrt(std::pow(b[0] - c[0], 2) + std::pow(b[1] - c[1], 2) + std::pow(b[2] - c[2], 2));
            // Scaled by 2 and at least 30 units away, a ball stays in front of the camera.
            EXPECT_LT(r, 13.0) << e.path();
        }
    }
    EXPECT_GE(files, 6);
}

TEST(AssetTree, CreditsUseEveryCommandAndNameFilesThatExist) {
    // Each line is trimmed of trailing carriage returns and spaces, then split at its first space
    // into a command and an argument; reading stops at end, so lines after it are not checked.
    // Images name files in the credits folder, sprites name folders with .sprite added, and fonts
    // must be game, title or system.
    std::istringstream in(ReadText(Tree() / "assets/credits/credits.txt"));
    std::set<std::string> commands;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const size_t sp = line.find(' ');
        const std::string cmd = line.substr(0, sp), arg = sp == std::string::npos ? "" : line.substr(sp + 1);
        if (cmd == "end") break;
        commands.insert(cmd);
        if (cmd == "image") {
            EXPECT_TRUE(fs::exists(Tree() / "assets/credits" / arg)) << arg;
        } else if (cmd == "sprite") {
            EXPECT_TRUE(ReadSprite(Tree() / "assets/credits" / (arg + ".sprite")).ok) << arg;
        } else if (cmd == "font") {
            EXPECT_TRUE(arg == "game" || arg == "title" || arg == "system") << arg;
        }
    }
    // All nine commands must appear at least once before end.
    for (const char* c : {"comment", "colour", "speed", "textspace", "font", "space", "text", "image", "sprite"})
        EXPECT_TRUE(commands.count(c)) << c;
}

// Generates a second tree into its own scratch folder and compares every file the second run
// lists, byte for byte, with the tree from Tree().
TEST(AssetTree, TwoRunsWriteTheSameBytes) {
    // A whole second tree: removed however the test ends.
    BounzelTest::CScratchFolder second("bounzel_assetgen_again");
    COutput out(second.Path().string(), true);
    ASSERT_TRUE(GenerateAll(out));
    for (const std::string& rel : out.Files())
        EXPECT_TRUE(ReadAll(Tree() / rel) == ReadAll(second / rel)) << rel << " differs between runs";
}

TEST(PackPieces, SplashBackgroundAndMusicFollowTheirParameters) {
    // The splash is 300 by 150, and changing only the second argument from 200 to 20 must change
    // the pixels.
    const CImage8 a = MakePackSplash("Ice Caves", 200, 1), b = MakePackSplash("Ice Caves", 20, 1);
    EXPECT_EQ(a.width, 300);
    EXPECT_EQ(a.height, 150);
    EXPECT_NE(a.data, b.data);  // the hue shows
    SBackgroundStyle s;
    s.pattern = 2;
    // Pattern 2 is rendered 640 wide and quantised with a palette vector of 768 entries.
    const CIndexed bg = Quantise(MakeBackground(s));
    EXPECT_EQ(bg.width, 640);
    EXPECT_EQ(bg.palette.size(), 768u);
    SSongStyle one, two;
    one.bars = two.bars = 8;
    // Two songs differing only in seed must render different samples.
    two.seed = 2;
    EXPECT_NE(RenderSong(one), RenderSong(two));
}

}  // namespace

namespace {

// Every kind of cell must be told apart without colour: compared as grey pictures on the
// dark play field, no two kinds look alike. (The block looks are one kind.)
TEST(AssetTree, CellKindsDifferInShapeNotOnlyInColour) {
    // Each tile is reduced to 400 grey values from the first frame of its first sequence, skipping
    // the block looks and the ball.
    struct STile { std::string name; std::vector<float> grey; };
    std::vector<STile> tiles;
    for (const auto& e : fs::directory_iterator(Tree() / "assets/gamemode/tile sprites")) {
        const std::string name = e.path().stem().string();
        if (name.rfind("block", 0) == 0 || name == "ball") continue;
        const SSpriteInfo s = ReadSprite(e.path());
        ASSERT_TRUE(s.ok);
        const SPng png = ReadPng(s.sequences[0][0]);
        ASSERT_EQ(png.width * png.height, 400) << name;
        STile t{name, {}};
        for (size_t i = 0; i < png.rgba.size(); i += 4) {
            // Luminance uses the 0.299, 0.587 and 0.114 weights and is blended by alpha over a
            // ground of 12: a clear pixel gives 12, an opaque white one 255.
            const float a = png.rgba[i + 3] / 255.0f;
            const float lum = 0.299f * png.rgba[i] + 0.587f * png.rgba[i + 1] + 0.114f * png.rgba[i + 2];
            t.grey.push_back(lum * a + 12.0f * (1 - a));  // over the dark ground
        }
        tiles.push_back(std::move(t));
    }
    ASSERT_GE(tiles.size(), 25u);
    // Correlation of the grey pictures, each brought to zero mean and unit spread: a
    // tile that differs from another only by colour or brightness correlates almost
    // perfectly with it.
    for (STile& t : tiles) {
        // Each picture gets zero mean and unit spread over its 400 values; the 1e-6 keeps a flat
        // tile from dividing by zero.
        float mean = 0, var = 0;
        for (float v : t.grey) mean += v / 400;
        for (float v : t.grey) var += (v - mean) * (v - mean) / 400;
        for (float& v : t.grey) v = (v - mean) / std::sqrt(var + 1e-6f);
    }
    for (size_t i = 0; i < tiles.size(); ++i)
        for (size_t j = i + 1; j < tiles.size(); ++j) {
            float corr = 0;
            // The mean of the products of two standardised pictures is their correlation. A tile
            // whose grey values are another's scaled up and shifted gives exactly 1, so every pair
            // must stay below 0.95.
            for (size_t k = 0; k < 400; ++k) corr += tiles[i].grey[k] * tiles[j].grey[k] / 400;
            EXPECT_LT(corr, 0.95f) << tiles[i].name << " and " << tiles[j].name << " look alike in grey";
        }
}

}  // namespace
