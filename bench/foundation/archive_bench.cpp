// Archive speed: reading a large compressed member front to back and in random pieces,
// and building an archive from a big folder, each beside plain zlib doing the same work
// in the same run (vs_zlib = our throughput / zlib's; above 1.0 we are faster).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "foundation/archive_drive.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// Game-like data: words and runs with some noise, compressing to roughly a third.
Bytes Content(size_t size, uint32_t seed) {
    // Each step picks one of eight tokens uniformly, or, one time in four, appends a single random
    // byte instead.
    static const char* const kWords[] = {"ball ", "mirror ", "cell ", "pill ", "level ", "bounce ", "\r\n", "0x3f, "};
    std::mt19937 random(seed);
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        if (random() % 4 == 0) {
            out.push_back(static_cast<uint8_t>(random()));
        } else {
            const char* w = kWords[random() % 8];
            out.insert(out.end(), w, w + std::strlen(w));
        }
    }
    // The last token can overshoot, so the output is trimmed to exactly size bytes.
    out.resize(size);
    return out;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A 4 MB compressed member in an archive on disk, and the same bytes as one zlib stream.
struct SMember {
    // 4u << 20 = 4194304 bytes, which is 512 pieces of 8192.
    static constexpr uint32_t kSize = 4u << 20;
    // Seed 1 gives the same content on every run.
    Bytes content = Content(kSize, 1);
    Bytes stream;
    std::vector<Bytes> chunks;  // the member's chunk streams, as in the archive
    fs::path path = fs::temp_directory_path() / "bounzel_bench_member.bz";
    SMember() {
        // compressBound is the worst-case output size. The buffer is shrunk to the real length
        // once compress2 reports it.
        uLongf length = compressBound(kSize);
        stream.resize(length);
        compress2(stream.data(), &length, content.data(), kSize, Z_DEFAULT_COMPRESSION);
        stream.resize(length);
        // The content is cut into 8192-byte pieces, each compressed on its own: 4194304 / 8192 =
        // 512 streams.
        for (uint32_t at = 0; at < kSize; at += 8192) {
            uLongf n = compressBound(8192);
            Bytes c(n);
            compress2(c.data(), &n, content.data() + at, 8192, Z_DEFAULT_COMPRESSION);
            c.resize(n);
            chunks.push_back(std::move(c));
        }
        // Writes the archive to the temp path, with one member "music.raw" holding the content.
        Norv::CDiskFile out(Norv::CString(path.string()), Norv::kModeWriteNew);
        Norv::CMemFile source("music.raw", content.data(), content.size());
        Norv::CArchiveDrive builder;
        builder.Create(&out, "assets", false);
        builder.AddFile(source, "", true);
        builder.Finish(true);
    }
    // The archive file on disk is deleted when the static SMember is destroyed at exit.
    ~SMember() { fs::remove(path); }
};

// Built on first call and shared by both read cases.
SMember& Member() {
    static SMember member;
    return member;
}

// zlib inflating the whole member from one stream in memory.
double ZlibInflateSeconds(const SMember& m, Bytes& out) {
    auto start = Clock::now();
    // uncompress takes the buffer size in and leaves the bytes written in length, so out must
    // already hold kSize bytes.
    uLongf length = SMember::kSize;
    uncompress(out.data(), &length, m.stream.data(), static_cast<uLong>(m.stream.size()));
    benchmark::DoNotOptimize(out.data());
    return Seconds(Clock::now() - start);
}

// zlib inflating the member's own chunk streams from memory, one uncompress each.
double ZlibInflateChunksSeconds(const SMember& m, Bytes& out) {
    auto start = Clock::now();
    uint8_t* at = out.data();
    for (const Bytes& c : m.chunks) {
        // Each chunk inflates to at most 8192 bytes. at advances by what was actually written.
        uLongf length = 8192;
        uncompress(at, &length, c.data(), static_cast<uLong>(c.size()));
        at += length;
    }
    benchmark::DoNotOptimize(out.data());
    return Seconds(Clock::now() - start);
}

void BM_ArchiveReadMember(benchmark::State& state) {
    SMember& m = Member();
    // The 262144-byte budget is a static setting, applied before this drive opens.
    Norv::CArchiveDrive::SetCacheBudget(262144);
    Norv::CArchiveDrive drive;
    if (!drive.OpenPath(Norv::CString(m.path.string()), "assets")) {
        state.SkipWithError("archive did not open");
        return;
    }
    Bytes out(SMember::kSize), peer(SMember::kSize);
    double ours = 0, zlib = 0, zlibChunks = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // The file is reopened each iteration, so every pass reads from the start.
        auto file = drive.OpenFile("music.raw", Norv::kModeRead);
        // Front to back in the 64 KB reads a streaming decoder makes.
        for (uint32_t at = 0; at < SMember::kSize; at += 65536) file->Read(out.data() + at, 65536);
        benchmark::DoNotOptimize(out.data());
        // Ours is also summed by hand, so both vs_ counters divide sums taken over the same
        // iterations.
        ours += Seconds(Clock::now() - start);
        // Pausing keeps the two zlib runs out of the library's own timing.
        state.PauseTiming();
        zlib += ZlibInflateSeconds(m, peer);
        zlibChunks += ZlibInflateChunksSeconds(m, peer);
        state.ResumeTiming();
    }
    // Only the last pass is checked. Wrong bytes turn the run into an error rather than a speed.
    if (out != m.content) state.SkipWithError("read back wrong bytes");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SMember::kSize);
    // Iterations times 4 MB, over zlib's total seconds.
    state.counters["zlib_MBps"] = state.iterations() * (SMember::kSize / 1048576.0) / zlib;
    // Above 1, ours is faster. The same_chunks ratio compares with 512 separate uncompress calls
    // rather than one stream.
    state.counters["vs_zlib"] = zlib / ours;
    state.counters["vs_zlib_same_chunks"] = zlibChunks / ours;
}
BENCHMARK(BM_ArchiveReadMember)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1000 random 100-byte pieces; with a warm cache nothing is inflated again.
void BM_ArchiveRandomPieces(benchmark::State& state) {
    SMember& m = Member();
    // Arg 0 runs cold, Arg 1 warm.
    const bool warm = state.range(0) != 0;
    // The warm budget is 64u << 20 bytes, sixteen times the 4 MB member.
    Norv::CArchiveDrive::SetCacheBudget(warm ? 64u << 20 : 262144);
    Norv::CArchiveDrive drive;
    if (!drive.OpenPath(Norv::CString(m.path.string()), "assets")) {
        state.SkipWithError("archive did not open");
        return;
    }
    auto file = drive.OpenFile("music.raw", Norv::kModeRead);
    std::mt19937 random(5);
    std::vector<uint32_t> starts(1000);
    // Starts run up to kSize - 101, so every 100-byte read stays inside the member.
    for (auto& s : starts) s = random() % (SMember::kSize - 100);
    uint8_t piece[100];
    auto readAll = [&] {
        for (uint32_t s : starts) {
            file->Seek(s, Norv::kSeekSet);
            file->Read(piece, 100);
            benchmark::DoNotOptimize(piece);
        }
    };
    // When warm, one untimed pass runs first, before any loads are counted.
    if (warm) readAll();
    // Loads are counted from here on, so the warm-up's loads are left out.
    const uint64_t loadsBefore = drive.GetCacheStats().loads;
    for (auto _ : state) readAll();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
    // Chunk loads per iteration of 1000 reads.
    state.counters["chunks_inflated_per_1000"] =
        static_cast<double>(drive.GetCacheStats().loads - loadsBefore) / static_cast<double>(state.iterations());
    // The budget is static, so it is set back to 262144 and later cases do not inherit 64 MB.
    Norv::CArchiveDrive::SetCacheBudget(262144);
}
BENCHMARK(BM_ArchiveRandomPieces)->Arg(0)->Arg(1)->ArgName("warm")->Unit(benchmark::kMicrosecond);

// Building an archive from a 50 MB folder (25 files of 2 MB, two of them stored raw),
// beside compress2 over the same files.
void BM_ArchiveBuildFolder(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / "bounzel_bench_folder";
    const fs::path archive = fs::temp_directory_path() / "bounzel_bench_folder.bz";
    // Leftovers from an earlier run are cleared before the 25 files are written.
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    std::vector<Bytes> files;
    uint64_t total = 0;
    for (int i = 0; i < 25; ++i) {
        files.push_back(Content(2u << 20, 100 + i));
        // Odd i go into sub and even i into the top folder. Files 0 and 1 get .png and the rest
        // .dat.
        fs::path name = folder / (i % 2 ? "sub" : "") / ("file" + std::to_string(i) + (i < 2 ? ".png" : ".dat"));
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(files.back().data()), static_cast<std::streamsize>(files.back().size()));
        total += files.back().size();
    }
    double ours = 0, zlib = 0;
    // One buffer, sized for the 2 MB files, is reused for every compress2.
    Bytes packed(compressBound(2u << 20));
    for (auto _ : state) {
        auto start = Clock::now();
        {
            Norv::CDiskFile out(Norv::CString(archive.string()), Norv::kModeWriteNew);
            Norv::CDiskDrive source(Norv::CString(folder.string()));
            Norv::CArchiveDrive builder;
            if (!builder.Create(&out, "assets", false) || !builder.AddFolder(source, true, true) ||
                !builder.Finish(true)) {
                state.SkipWithError("build failed");
                break;
            }
        }
        ours += Seconds(Clock::now() - start);
        state.PauseTiming();
        auto zstart = Clock::now();
        for (const Bytes& f : files) {
            uLongf length = static_cast<uLongf>(packed.size());
            compress2(packed.data(), &length, f.data(), static_cast<uLong>(f.size()), Z_DEFAULT_COMPRESSION);
            benchmark::DoNotOptimize(packed.data());
        }
        zlib += Seconds(Clock::now() - zstart);
        state.ResumeTiming();
    }
    // total is 25 * 2 MB = 52428800 bytes per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
    state.counters["MBps"] = state.iterations() * (total / 1048576.0) / ours;
    state.counters["compress2_MBps"] = state.iterations() * (total / 1048576.0) / zlib;
    // zlib's time over ours: above 1, our build is faster.
    state.counters["vs_zlib"] = zlib / ours;
    fs::remove_all(folder);
    fs::remove(archive);
}
// Fixed at two iterations, since each one builds and compresses 50 MB.
BENCHMARK(BM_ArchiveBuildFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
