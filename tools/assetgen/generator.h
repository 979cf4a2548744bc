#pragma once
// The parts of the asset tree, each written by one function, and the parametric makers
// that level packs use for their own splash pictures, backgrounds and music.

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"
#include "output.h"

namespace AssetGen {

// The whole tree: <root>/assets/... and <root>/brand/...
bool GenerateAll(COutput& out);

void GenerateFonts(COutput& out);
void GenerateTiles(COutput& out);         // gamemode/tile sprites
void GenerateGameSprites(COutput& out);   // gamemode/sprites, gamemode/misc, pointer, busy sprite
void GenerateTitle(COutput& out);         // titlemode, levelselect
void GenerateMiniGames(COutput& out);
void GenerateCredits(COutput& out);
void GenerateBrand(COutput& out);
void GenerateBackgrounds(COutput& out);  // title, game and mini game backgrounds, puzzle picture
void GenerateFormations(COutput& out);
void GenerateSounds(COutput& out);
void GenerateMusic(COutput& out);

// Backgrounds: a dark field with a pattern, in an 8-bit palette picture.
struct SBackgroundStyle {
    float hue = 225.0f;     // main tint, degrees
    float accentHue = 300.0f;
    uint32_t seed = 1;
    int pattern = 0;        // 0 cell grid, 1 hexagons, 2 circuit lines, 3 waves
    float brightness = 1.0f;
};
CFloatImage MakeBackground(const SBackgroundStyle& style, int width = 640, int height = 480);

// The desktop icon: the same picture as scalable SVG text and as a square PNG of any
// size. GenerateIcons writes scalable/apps/bounzel.svg and <n>x<n>/apps/bounzel.png for
// 48, 128 and 256 under the output's root, as the hicolor icon theme lays them out.
std::string MakeIconSvg();
CImage8 MakeIcon(int size);
bool GenerateIcons(COutput& out);

// A level pack's picture on the level select screen (300x150).
CImage8 MakePackSplash(const std::string& title, float hue, uint32_t seed);

// Music.
struct SSongStyle {
    uint32_t seed = 1;
    float tempo = 120.0f;    // beats per minute
    int root = 57;           // MIDI note of the key's tonic (57 = A3)
    bool minor = true;
    int bars = 32;           // the loop's length in bars of 4/4
    float energy = 0.7f;     // 0 calm .. 1 driving
    int progression = 0;     // which chord progression family
    float leadHue = 0.0f;    // timbre choice of the lead (0..1)
};
// Renders a stereo loop that joins without a click: 44100 Hz, interleaved, about -1 dBFS
// at most.
std::vector<float> RenderSong(const SSongStyle& style);
std::vector<float> RenderJingle(uint32_t seed);
std::vector<uint8_t> EncodeMp3(const std::vector<float>& stereo, int kbps = 160);
// loop: the piece is a loop; its end is coded knowing that its beginning follows.
std::vector<uint8_t> EncodeOgg(const std::vector<float>& stereo, float quality = 0.5f, bool loop = false);

// The contact sheet of every sprite frame with its name.
CImage8 MakeContactSheet(const std::vector<SSheetEntry>& sheet);
// Mock-ups of the title screen, a level in play, the level select and a mini game, built from the
// generated tree in root, for judging the pieces together.
CImage8 MakePreview(const std::string& root, const std::vector<SSheetEntry>& sheet);

}  // namespace AssetGen
