// Graphics speed: loading a sprite with sub-pixel copies, presenting a frame to 16 and
// 32-bit screens, enlarging a frame for a bigger window, and one frame of the blend fade (measured against a plain memcpy of the
// frame in the same run: vs_memcpy = our throughput / memcpy's; above 1.0 we are faster).

#include <SDL/SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "blitter/kernels.h"
#include "foundation/drive.h"
#include "foundation/file.h"
#include "foundation/image.h"
#include "graphics/display.h"
#include "graphics/screen_transition.h"
#include "graphics/sprite.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480;
// kPixels is int64_t, so products with iteration counts stay in 64 bits.
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;

// Seconds per memcpy of one 640 x 480 32-bit frame, measured once.
double MemcpySeconds() {
    // The static local is measured once on the first call, and Present and BlendFadeVsMemcpy reuse
    // it.
    static const double seconds = [] {
        std::vector<uint8_t> a(kPixels * 4, 1), b(kPixels * 4);
        // The result is the mean over 400 copies of 1228800 bytes, not the best copy.
        const int rounds = 400;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            std::memcpy(b.data(), a.data(), a.size());
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    }();
    return seconds;
}

void SpriteLoadSubPixel4(benchmark::State& state) {
    // mkdtemp replaces XXXXXX in place to make a new folder, so the pattern must be a writable
    // array.
    char pattern[] = "/tmp/bounzel_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    fs::path root = pattern;
    fs::create_directories(root / "ball.sprite");
    std::ofstream(root / "ball.sprite" / "sprite.cfg")
        << "subpixel= 4\nfx= premultiply_alpha\noffset=\n{\n\tx= 50%\n\ty= 50%\n}\n"
           "sequences=\n{\n\tspin=\n\t{\n\t\tbasename= ball\n\t\tfiletype= tga\n\t\tloop= repeat\n\t\tLength= 1\n\t}\n}\n";
    {
        Norv::CImage frame(32, 32, Norv::BGRA_8888);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // d is the squared distance from (16,16). Under 196 (radius 14) the pixel is
                // opaque, up to 256 (radius 16) alpha 0x80, and beyond that transparent.
                const int d = (x - 16) * (x - 16) + (y - 16) * (y - 16);
                frame.SetPixel(x, y, d < 196 ? 0xFFC08040u : d < 256 ? 0x80C08040u : 0u);
            }
        // The inner scope closes the file before the sprite is loaded from the folder.
        Norv::CDiskFile file((root / "ball.sprite" / "ball1.tga").c_str(), Norv::kModeWriteNew);
        frame.Save(file);
    }
    // The AddRef and Release calls bracket every Load in the loop.
    Norv::CObjectDatabase::AddRef();
    Norv::CDiskDrive drive(root.c_str());
    for (auto _ : state) {
        // A fresh sprite each iteration makes every Load do the whole work.
        Bounzel::CSprite sprite;
        benchmark::DoNotOptimize(sprite.Load(drive, "/ball.sprite"));
    }
    Norv::CObjectDatabase::Release();
    state.SetItemsProcessed(state.iterations());  // sprites
    fs::remove_all(root);
}
BENCHMARK(SpriteLoadSubPixel4)->Unit(benchmark::kMicrosecond);

void Present(benchmark::State& state) {
    // Arg 16 or Arg 32, the screen depth in bits.
    const int depth = static_cast<int>(state.range(0));
    // With overwrite 0, a video driver already set in the environment is kept.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no SDL video");
        return;
    }
    {
        // 32: a window with back buffers (SDL's blit); 16: full screen (our conversion).
        Bounzel::CDisplay display;
        display.SetDisplay(depth != 32, kWidth, kHeight, depth, true);
        Bounzel::CDisplaySurface& target = display.GetDrawTarget();
        // The gradient is drawn once. If Lock fails, the target is left unfilled but Present is
        // still timed.
        if (target.Lock()) {
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) target.View().SetPixel(x, y, 0xFF000000u | (x * 0x0101u) | (y << 16));
            target.Unlock();
        }
        double seconds = 0.0;
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            // Only Present falls between the two clock readings.
            display.Present();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetItemsProcessed(state.iterations() * kPixels);
        if (seconds > 0.0)
            state.counters["vs_memcpy"] = MemcpySeconds() * static_cast<double>(state.iterations()) / seconds;
    }
    // SDL_Quit comes after the scope closes, so the display is destroyed first.
    SDL_Quit();
}
BENCHMARK(Present)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

void BlendFadeFrame(benchmark::State& state) {
    // Arg 1 times the fade's own Render; Arg 0 times MixRowPlain row by row.
    const bool fast = state.range(0) != 0;
    auto snapshot = new Norv::CImage(kWidth, kHeight, Norv::BGRA_8888);
    snapshot->Clear(Norv::CColour(10, 200, 30, 255), false);
    Norv::CImage source(kWidth, kHeight, Norv::BGRA_8888), target(kWidth, kHeight, Norv::BGRA_8888);
    source.Clear(Norv::CColour(250, 20, 90, 255), false);
    // The progress callback always returns 0.3.
    Bounzel::CBlendFade fade(snapshot, true, [] { return 0.3; });
    fade.Start();
    for (auto _ : state) {
        if (fast) {
            benchmark::DoNotOptimize(fade.Render(source, target));
        } else {
            // The plain path mixes source and snapshot rows straight into target with weight 127.
            for (int y = 0; y < kHeight; ++y)
                Plimb::MixRowPlain(reinterpret_cast<const uint32_t*>(source.GetRow(y)),
                                   reinterpret_cast<const uint32_t*>(snapshot->GetRow(y)),
                                   reinterpret_cast<uint32_t*>(target.GetRow(y)), kWidth, 127);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetLabel(fast ? "sse2" : "plain");
}
BENCHMARK(BlendFadeFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same work measured as a ratio to memcpy of the frame.
void BlendFadeVsMemcpy(benchmark::State& state) {
    auto snapshot = new Norv::CImage(kWidth, kHeight, Norv::BGRA_8888);
    snapshot->Clear(Norv::CColour(10, 200, 30, 255), false);
    Norv::CImage source(kWidth, kHeight, Norv::BGRA_8888), target(kWidth, kHeight, Norv::BGRA_8888);
    Bounzel::CBlendFade fade(snapshot, true, [] { return 0.3; });
    fade.Start();
    double seconds = 0.0;
    // Only Render and ClobberMemory are inside each timed span.
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(fade.Render(source, target));
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    if (seconds > 0.0) state.counters["vs_memcpy"] = MemcpySeconds() * static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BlendFadeVsMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

// Enlarging the finished frame by a whole factor for a bigger window or full screen
// (arguments: the factor, and 1 for the SSE2 routine the display uses or 0 for the plain
// one), against a memcpy of the enlarged frame: the least any way of getting it there
// could cost.
void ScaleFrame(benchmark::State& state) {
    // Arguments are (factor, fast).
    const int factor = static_cast<int>(state.range(0));
    const bool fast = state.range(1) != 0;
    std::vector<uint32_t> source(kPixels);
    // Fills the source with a multiplied index so neighbouring pixels differ.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint32_t>(i * 2654435761u);
    // Factor 2 gives 1228800 target pixels and factor 3 gives 2764800.
    const size_t scaled = static_cast<size_t>(kPixels) * factor * factor;
    // target is the destination of both the memcpy and the scale.
    std::vector<uint32_t> target(scaled), copy(scaled, 7);
    // The memcpy of the enlarged frame, measured in the same run.
    double memcpySeconds = 0.0;
    {
        const int rounds = 50;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            std::memcpy(target.data(), copy.data(), scaled * 4);
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        }
        // The mean over 50 copies of scaled * 4 bytes.
        memcpySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    }
    const Plimb::FScaleBlock scale = fast ? &Plimb::ScaleBlockSSE2 : &Plimb::ScaleBlockPlain;
    double seconds = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Strides are in pixels: kWidth for the source and kWidth * factor for the target.
        scale(source.data(), kWidth, target.data(), kWidth * factor, kWidth, kHeight, factor);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scaled));  // pixels written
    state.SetLabel(fast ? "sse2" : "plain");
    // memcpy time times iterations, over the scaler's total time.
    if (seconds > 0.0) state.counters["vs_memcpy"] = memcpySeconds * static_cast<double>(state.iterations()) / seconds;
}
// Four runs: factors 2 and 3, each with the SSE2 and the plain routine.
BENCHMARK(ScaleFrame)->Args({2, 1})->Args({2, 0})->Args({3, 1})->Args({3, 0})->Unit(benchmark::kMicrosecond);
