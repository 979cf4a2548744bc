// assetgen: writes the game's whole asset tree, or single pieces for level packs.
//
//   assetgen --out DIR [--quiet]           the tree: DIR/assets/... and DIR/brand/...
//   assetgen --sheet FILE.png               a contact sheet of every sprite frame
//   assetgen --preview FILE.png             mock-ups of the title screen and of a level
//   assetgen --icons DIR                    the desktop icon as the hicolor theme holds it:
//                                           DIR/scalable/apps/bounzel.svg, DIR/<n>x<n>/apps/
//                                           bounzel.png (48, 128, 256)
//   assetgen --pack-background FILE.png [--hue H] [--accent H] [--seed N] [--pattern P]
//   assetgen --pack-splash DIR.sprite --title TEXT [--hue H] [--seed N]
//   assetgen --pack-music FILE.mp3 [--seed N] [--tempo BPM] [--root NOTE] [--major]
//                                  [--bars N] [--energy E] [--progression P]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "generator.h"

using namespace AssetGen;

static void Usage() {
    std::fprintf(stderr,
                 "usage: assetgen --out DIR [--quiet]\n"
                 "       assetgen --sheet FILE.png\n"
                 "       assetgen --preview FILE.png\n"
                 "       assetgen --icons DIR\n"
                 "       assetgen --pack-background FILE.png [--hue H] [--accent H] [--seed N] [--pattern 0-3]\n"
                 "       assetgen --pack-splash DIR.sprite --title TEXT [--hue H] [--seed N]\n"
                 "       assetgen --pack-music FILE.mp3 [--seed N] [--tempo BPM] [--root MIDI] [--major]\n"
                 "                                      [--bars N] [--energy 0-1] [--progression N]\n");
}

int main(int argc, char** argv) {
    std::map<std::string, std::string> opt;
    bool quiet = false, major = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quiet") { quiet = true; continue; }
        if (a == "--major") { major = true; continue; }
        if (a.rfind("--", 0) != 0 || i + 1 >= argc) {
            Usage();
            return 2;
        }
        opt[a.substr(2)] = argv[++i];
    }
    auto num = [&](const char* key, double def) {
        auto it = opt.find(key);
        return it == opt.end() ? def : std::strtod(it->second.c_str(), nullptr);
    };
    const auto start = std::chrono::steady_clock::now();

    if (opt.count("out")) {
        COutput out(opt["out"], quiet);
        const bool ok = GenerateAll(out);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("assetgen: %zu files, %.1f MB in %.1f s\n", out.Files().size(),
                    double(out.BytesWritten()) / 1048576.0, secs);
        return ok ? 0 : 1;
    }
    if (opt.count("sheet") || opt.count("preview")) {
        const std::filesystem::path tmp = std::filesystem::temp_directory_path() / "assetgen-review";
        COutput out(tmp.string(), true);
        bool ok = GenerateAll(out);
        if (ok && opt.count("sheet")) ok = WritePng(opt["sheet"], MakeContactSheet(out.Sheet()));
        if (ok && opt.count("preview")) ok = WritePng(opt["preview"], MakePreview(tmp.string(), out.Sheet()));
        std::error_code ec;
        std::filesystem::remove_all(tmp, ec);
        return ok ? 0 : 1;
    }
    if (opt.count("icons")) {
        COutput out(opt["icons"], quiet);
        return GenerateIcons(out) ? 0 : 1;
    }
    if (opt.count("pack-background")) {
        SBackgroundStyle s;
        s.hue = float(num("hue", s.hue));
        s.accentHue = float(num("accent", s.hue + 70));
        s.seed = uint32_t(num("seed", 1));
        s.pattern = int(num("pattern", 0));
        return WritePng(opt["pack-background"], Quantise(MakeBackground(s))) ? 0 : 1;
    }
    if (opt.count("pack-splash")) {
        std::filesystem::path dir = opt["pack-splash"];
        COutput out(dir.parent_path().string().empty() ? "." : dir.parent_path().string(), quiet);
        const SSprite sprite(MakePackSplash(opt.count("title") ? opt["title"] : "Level Pack", float(num("hue", 200)),
                                            uint32_t(num("seed", 1))));
        return out.Sprite(dir.filename().string(), sprite) ? 0 : 1;
    }
    if (opt.count("pack-music")) {
        SSongStyle s;
        s.seed = uint32_t(num("seed", 1));
        s.tempo = float(num("tempo", s.tempo));
        s.root = int(num("root", s.root));
        s.minor = !major;
        s.bars = int(num("bars", s.bars));
        s.energy = float(num("energy", s.energy));
        s.progression = int(num("progression", s.seed % 4));
        s.leadHue = float(num("lead", double(s.seed % 7) / 7.0));
        const std::vector<uint8_t> mp3 = EncodeMp3(RenderSong(s));
        FILE* f = std::fopen(opt["pack-music"].c_str(), "wb");
        if (!f || std::fwrite(mp3.data(), 1, mp3.size(), f) != mp3.size()) return 1;
        return std::fclose(f) == 0 ? 0 : 1;
    }
    Usage();
    return 2;
}
