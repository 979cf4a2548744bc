// Speed of the blitter on the jobs a game frame is made of, each measured against the
// same job done by pixman (and memcpy where that is the natural peer) in the same run.
//   build/bench/bench_blitter --benchmark_format=json
// Counters: items_per_second = destination pixels per second; vs_pixman / vs_memcpy =
// our throughput divided by the peer's (above 1 means we are faster).

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "blitter/kernels.h"
#include "blitter/mask.h"
#include "blitter/pixel_converter.h"
#include "blitter/renderer.h"
#include "foundation/image.h"

using namespace Norv;
using namespace Plimb;

namespace {

// Every full-screen case uses this size, so one whole-frame call handles kWidth * kHeight = 307200
// destination pixels.
constexpr int kWidth = 640, kHeight = 480;

// This thread's processor time: on a shared machine, time spent waiting for a core is
// not the code's.
double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // The seconds and nanoseconds fields are joined into one double. Only the difference of two
    // readings is used, so the clock's starting point does not matter.
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// Seconds per call of ours and of a peer, measured in alternating rounds so that both
// see the same machine, each the best of its rounds.
std::pair<double, double> SecondsPerCall(const std::function<void()>& ours, const std::function<void()>& peer) {
    // timeOf doubles the repeat count n until one batch takes at least 20 ms, then returns the
    // seconds per call. n is held by reference, so later rounds start at the count already
    // reached. For example, a 3 ms call goes through n = 1, 2, 4, 8 (24 ms) and stays at 8.
    auto timeOf = [](const std::function<void()>& f, int& n) {
        for (;;) {
            const double t0 = ThreadSeconds();
            for (int i = 0; i < n; ++i) f();
            const double t = ThreadSeconds() - t0;
            if (t >= 0.02) return t / n;
            n *= 2;
        }
    };
    // One untimed call of each comes first, so first-touch costs such as cold caches fall outside
    // the timed rounds.
    ours();
    peer();
    int nOurs = 1, nPeer = 1;
    double bestOurs = 1e9, bestPeer = 1e9;
    // There are nine alternating rounds. Keeping each side's minimum drops rounds slowed by
    // interruptions, and alternating makes a slow spell of the machine hit both sides alike.
    for (int round = 0; round < 9; ++round) {
        bestOurs = std::min(bestOurs, timeOf(ours, nOurs));
        bestPeer = std::min(bestPeer, timeOf(peer, nPeer));
    }
    // First is ours and second is the peer's. Measure divides the peer's time by ours.
    return {bestOurs, bestPeer};
}

// pixman reads and writes the CImage's own pixel memory, with the image's pitch as the row stride.
// So both sides of a comparison touch the same buffer, and the format code only says how pixman
// reads those bytes.
pixman_image_t* Wrap(CImage& image, pixman_format_code_t format) {
    return pixman_image_create_bits(format, image.GetWidth(), image.GetHeight(),
                                    reinterpret_cast<uint32_t*>(image.GetPixels()), image.GetPitch());
}

// One source in two forms: image and mask for our renderer, and peer, which wraps the same pixels,
// for pixman.
struct SSprite {
    CImage image;
    CMask mask;
    pixman_image_t* peer = nullptr;
};

// Everything the cases draw, made once.
struct SScene {
    CImage frame{kWidth, kHeight, BGRA_8888};
    pixman_image_t* framePeer = nullptr;
    SSprite ball, particle, translucent, opaque;
    // These are top-left corners, drawn in order. Their ranges keep every sprite wholly inside the
    // frame.
    std::vector<std::pair<int, int>> ballSpots, particleSpots;
    std::vector<std::unique_ptr<SSprite>> glyphs;
    pixman_image_t* textColour = nullptr;
    CImage frame565{kWidth, kHeight, RGB_565_REV};
    pixman_image_t* frame565Peer = nullptr;

    // The scene is a function-local static, built on first use by any case and then reused. Later
    // cases therefore draw over whatever earlier cases left in the frame.
    static SScene& Get() {
        static SScene scene;
        return scene;
    }

private:
    SScene() {
        // The display lends the images its converter; so does the benchmark.
        InstallPixelConverter();
        // The fixed seed gives the same frame noise and spot lists on every run.
        std::mt19937 rng(1);
        // The frame is filled with opaque random colours: alpha forced to 0xFF, the low 24 bits
        // from the generator.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) frame.SetPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFF));
        // x8r8g8b8 makes pixman ignore the alpha byte and treat the frame as opaque.
        framePeer = Wrap(frame, PIXMAN_x8r8g8b8);

        // A shaded ball: opaque inside, a soft edge, transparent corners.
        MakeSprite(ball, 20, 20, [](int x, int y) {
            // r is the distance from the pixel centre to the sprite centre (10, 10). For pixel
            // (0,0), dx = dy = -9.5 and r is about 13.4.
            const double dx = x + 0.5 - 10, dy = y + 0.5 - 10, r = std::sqrt(dx * dx + dy * dy);
            // Cover is full up to r = 8.5 and falls linearly to 0 at r = 9.5; past r = 8 it is
            // also scaled by 0.6. For example, r = 9 gives 0.5 * 0.6 = 0.3, which becomes alpha
            // 77.
            const double cover = std::clamp(9.5 - r, 0.0, 1.0) * (r > 8 ? 0.6 : 1.0);
            const int a = static_cast<int>(cover * 255 + 0.5);
            const int shade = 255 - static_cast<int>(r * 12);
            return Premultiply(a, shade, shade / 2, 40);
        });
        MakeSprite(particle, 4, 4, [](int x, int y) {
            // The four corner pixels get alpha 80 and the rest 200, so no pixel of the particle is
            // opaque.
            const bool corner = (x == 0 || x == 3) && (y == 0 || y == 3);
            return Premultiply(corner ? 80 : 200, 255, 200, 60);
        });
        MakeSprite(translucent, kWidth, kHeight,
                   [](int x, int y) { return Premultiply(1 + (x + y) % 254, 200, 100, 50); });
        // Every pixel has alpha 255.
        MakeSprite(opaque, kWidth, kHeight, [](int x, int y) { return Premultiply(255, x & 255, y & 255, 99); });
        // x stays in 0..619 and y in 0..459, so a 20x20 ball always fits; the particle spots do
        // the same for 4x4.
        for (int i = 0; i < 768; ++i) ballSpots.emplace_back(rng() % (kWidth - 20), rng() % (kHeight - 20));
        for (int i = 0; i < 2000; ++i) particleSpots.emplace_back(rng() % (kWidth - 4), rng() % (kHeight - 4));

        // Forty glyph-like coverage shapes of 10x14 with soft edges and holes.
        for (size_t g = 0; g < 40; ++g) {
            // Each sprite sits behind a unique_ptr, so a sprite whose pixels pixman wraps does not
            // move when the vector grows.
            glyphs.push_back(std::make_unique<SSprite>());
            SSprite& s = *glyphs[g];
            s.image.Create(10, 14, A_8);
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 10; ++x) {
                    // Vertical strokes are two columns wide every four columns, shifted by g so
                    // each glyph differs. Horizontal strokes sit on rows 0, 6 and 12.
                    const bool stroke = ((x + g) % 4 < 2) || y % 6 == 0;
                    // Columns 0 and 9 are empty and strokes are 255. Other pixels get partial
                    // cover (x*25)%90: for example x = 3 gives 75 and x = 4 gives 10.
                    s.image.GetRow(y)[x] = static_cast<uint8_t>(x == 0 || x == 9 ? 0 : stroke ? 255 : (x * 25) % 90);
                }
            s.mask.Build(s.image, &CMask::ClassifyGlyph);
            // As PIXMAN_a8, the glyph is a coverage mask only; Text pairs it with the solid
            // colour.
            s.peer = Wrap(s.image, PIXMAN_a8);
        }
        // pixman colours are 16 bits per channel in the order red, green, blue, alpha. These match
        // the 0xFFFFEE88 our side draws with (alpha FF, red FF, green EE, blue 88).
        pixman_color_t white = {0xFFFF, 0xEEEE, 0x8888, 0xFFFF};
        textColour = pixman_image_create_solid_fill(&white);
        frame565Peer = Wrap(frame565, PIXMAN_r5g6b5);
    }

    // Each channel is clamped to 0..255, then scaled by a/255 with truncating integer division.
    // The result is packed alpha, red, green, blue from the high byte down; for example, a = 128
    // and r = 255 give red 128.
    static uint32_t Premultiply(int a, int r, int g, int b) {
        auto p = [a](int c) { return static_cast<uint32_t>(std::clamp(c, 0, 255) * a / 255); };
        return (static_cast<uint32_t>(a) << 24) | (p(r) << 16) | (p(g) << 8) | p(b);
    }

    template <class F>
    void MakeSprite(SSprite& s, int w, int h, F pixel) {
        s.image.Create(w, h, BGRA_8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) s.image.SetPixel(x, y, pixel(x, y));
        s.mask.Build(s.image, &CMask::ClassifyImage);
        // a8r8g8b8 makes pixman read the alpha byte and blend with premultiplied colour, which is
        // what Premultiply stores.
        s.peer = Wrap(s.image, PIXMAN_a8r8g8b8);
    }
};

// Returns FastTable for the sse2 captures and PlainTable for the plain ones.
const CRenderer::STable& Table(bool fast) { return fast ? CRenderer::FastTable() : CRenderer::PlainTable(); }

void DrawAll(const CRenderer::STable& t, SScene& s, const SSprite& sp, const std::vector<std::pair<int, int>>& spots,
             int mode) {
    const SRect clip = s.frame.GetClipRect();
    // The clip rect is fetched once per pass. The cases pair mode 0 with pixman's OVER and mode 2
    // with ADD.
    for (const auto& [x, y] : spots) CRenderer::DrawWith(t, x, y, sp.image, s.frame, clip, sp.mask, 1, mode, 255, 0);
}

void PeerAll(SScene& s, const SSprite& sp, const std::vector<std::pair<int, int>>& spots, pixman_op_t op) {
    // Each call composites the whole sprite from its origin 0,0, with no mask, at the same spots
    // DrawAll uses.
    for (const auto& [x, y] : spots)
        pixman_image_composite32(op, sp.peer, nullptr, s.framePeer, 0, 0, 0, 0, x, y, sp.image.GetWidth(),
                                 sp.image.GetHeight());
}

// Runs the case: the benchmark loop times ours; the counters compare with the peers.
void Measure(benchmark::State& state, double pixels, const std::function<void()>& ours,
             const std::function<void()>& pixman, const std::function<void()>& memcpyPeer = nullptr) {
    // Only this loop over ours is timed by the benchmark library. The peers are timed afterwards
    // by SecondsPerCall.
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
    // pixels is per call, so items_per_second counts destination pixels per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixels));
    if (pixman) {
        const auto [mine, theirs] = SecondsPerCall(ours, pixman);
        // The peer's time over ours: 2.0 means ours takes half the peer's time per call.
        state.counters["vs_pixman"] = theirs / mine;
    }
    // Only Opaque640, Convert565 and Frost640 pass a memcpy peer, and only Frost640 passes no
    // pixman peer.
    if (memcpyPeer) {
        const auto [mine, theirs] = SecondsPerCall(ours, memcpyPeer);
        state.counters["vs_memcpy"] = theirs / mine;
    }
}

void Sprites20(benchmark::State& state, bool fast) {
    SScene& s = SScene::Get();
    // 768 balls of 20 x 20 = 400 pixels each, so 307200 pixels per call.
    Measure(state, 768.0 * 400, [&] { DrawAll(Table(fast), s, s.ball, s.ballSpots, 0); },
            [&] { PeerAll(s, s.ball, s.ballSpots, PIXMAN_OP_OVER); });
}

void Translucent640(benchmark::State& state, bool fast) {
    SScene& s = SScene::Get();
    // With one spot at the origin, the sprite covers the whole frame once.
    const std::vector<std::pair<int, int>> origin = {{0, 0}};
    Measure(state, kWidth * kHeight, [&] { DrawAll(Table(fast), s, s.translucent, origin, 0); },
            [&] { PeerAll(s, s.translucent, origin, PIXMAN_OP_OVER); });
}

void Opaque640(benchmark::State& state, bool fast) {
    SScene& s = SScene::Get();
    const std::vector<std::pair<int, int>> origin = {{0, 0}};
    // The buffer is static, so its 640*480*4 = 1228800 bytes are allocated once rather than each
    // time the case runs.
    static std::vector<uint8_t> copy(static_cast<size_t>(kWidth) * kHeight * 4);
    Measure(
        state, kWidth * kHeight, [&] { DrawAll(Table(fast), s, s.opaque, origin, 0); },
        [&] { PeerAll(s, s.opaque, origin, PIXMAN_OP_OVER); },
        [&] {
            std::memcpy(copy.data(), s.opaque.image.GetPixels(), copy.size());
            benchmark::ClobberMemory();
        });
}

void Particles4(benchmark::State& state, bool fast) {
    SScene& s = SScene::Get();
    // 2000 particles of 4 x 4 = 16 pixels, so 32000 pixels per call.
    Measure(state, 2000.0 * 16, [&] { DrawAll(Table(fast), s, s.particle, s.particleSpots, 2); },
            [&] { PeerAll(s, s.particle, s.particleSpots, PIXMAN_OP_ADD); });
}

void Text(benchmark::State& state, bool fast) {
    SScene& s = SScene::Get();
    const SRect clip = s.frame.GetClipRect();
    const uint32_t colour = 0xFFFFEE88;
    // 40 glyphs of 10 x 14 = 140 pixels each.
    Measure(
        state, 40.0 * 140,
        [&] {
            // Glyphs advance 11 pixels along row 200. The last starts at 20 + 39*11 = 449, well
            // inside the 640-wide frame.
            int x = 20;
            for (const auto& g : s.glyphs) {
                CRenderer::DrawWith(Table(fast), x, 200, g->image, s.frame, clip, g->mask, 2, 0, 255, colour);
                x += 11;
            }
        },
        [&] {
            int x = 20;
            for (const auto& g : s.glyphs) {
                // pixman takes the solid colour as source and the glyph's a8 image as mask.
                pixman_image_composite32(PIXMAN_OP_OVER, s.textColour, g->peer, s.framePeer, 0, 0, 0, 0, x, 200, 10, 14);
                x += 11;
            }
        });
}

void Convert565(benchmark::State& state) {
    SScene& s = SScene::Get();
    static std::vector<uint8_t> copy(static_cast<size_t>(kWidth) * kHeight * 4);
    // The same full frame goes 32-bit to 16-bit through Blit and through pixman's SRC into r5g6b5.
    // The memcpy copies the 32-bit source once.
    Measure(
        state, kWidth * kHeight, [&] { s.frame565.Blit(s.frame, 0, 0); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, s.framePeer, nullptr, s.frame565Peer, 0, 0, 0, 0, 0, 0, kWidth,
                                     kHeight);
        },
        [&] {
            std::memcpy(copy.data(), s.frame.GetPixels(), copy.size());
            benchmark::ClobberMemory();
        });
}

// The frosted copy of a whole screen (pause, messages, in-game menu), against copying the
// screen once. No peer library computes this filter.
void Frost640(benchmark::State& state, bool fast) {
    SScene& s = SScene::Get();
    // Both buffers are static, so allocating them is outside every timed call.
    static CImage frosted(kWidth, kHeight, BGRA_8888);
    static std::vector<uint8_t> copy(static_cast<size_t>(kWidth) * kHeight * 4);
    const FFrostBlock frost = fast ? &FrostBlockSSE2 : &FrostBlockPlain;
    Measure(
        state, kWidth * kHeight,
        [&] {
            // The frost routines take strides in uint32 units, hence the byte pitch divided by 4.
            frost(reinterpret_cast<const uint32_t*>(s.frame.GetPixels()), s.frame.GetPitch() / 4,
                  reinterpret_cast<uint32_t*>(frosted.GetPixels()), frosted.GetPitch() / 4, kWidth, kHeight);
            benchmark::ClobberMemory();
        },
        nullptr,
        [&] {
            std::memcpy(copy.data(), s.frame.GetPixels(), copy.size());
            benchmark::ClobberMemory();
        });
}

void Frame(benchmark::State& state, bool fast) {
    SScene& s = SScene::Get();
    // Pixels per call are the two cases summed: 307200 + 32000 = 339200.
    Measure(
        state, 768.0 * 400 + 2000.0 * 16,
        [&] {
            // Balls first, then particles over them, in the same order on both sides.
            DrawAll(Table(fast), s, s.ball, s.ballSpots, 0);
            DrawAll(Table(fast), s, s.particle, s.particleSpots, 2);
        },
        [&] {
            PeerAll(s, s.ball, s.ballSpots, PIXMAN_OP_OVER);
            PeerAll(s, s.particle, s.particleSpots, PIXMAN_OP_ADD);
        });
}

}  // namespace

// sse2 captures pass fast = true. Convert565 has no fast/plain choice and is registered once.
BENCHMARK_CAPTURE(Sprites20, sse2, true);
BENCHMARK_CAPTURE(Translucent640, sse2, true);
BENCHMARK_CAPTURE(Opaque640, sse2, true);
BENCHMARK_CAPTURE(Particles4, sse2, true);
BENCHMARK_CAPTURE(Text, sse2, true);
BENCHMARK(Convert565);
BENCHMARK_CAPTURE(Frost640, sse2, true);
BENCHMARK_CAPTURE(Frame, sse2, true);
// The plain functions are the reference arithmetic; shown for comparison only.
BENCHMARK_CAPTURE(Sprites20, plain, false);
BENCHMARK_CAPTURE(Translucent640, plain, false);
BENCHMARK_CAPTURE(Particles4, plain, false);
BENCHMARK_CAPTURE(Text, plain, false);
BENCHMARK_CAPTURE(Frost640, plain, false);
BENCHMARK_CAPTURE(Frame, plain, false);

// BENCHMARK_MAIN supplies main, which hands flags such as --benchmark_format to the library.
BENCHMARK_MAIN();
