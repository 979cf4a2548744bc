// The level packs the game ships (data/levels), played as the game plays them, with the
// generated tile sprites, from the folder and from "levels.bz" built from it as the game
// builds it: every level is won by its proofs, normal and kid, and none is won in 30000
// ticks without input, in either mode. A level without a proof fails. A tutorial level's
// demonstration beside it is its normal proof and must last until the level is won, or
// the player would be handed a level mid-way. The archive holds the folder's very bytes,
// so the runs without input are made once, from the folder.
// The tile sprites come from the generator's set-up test (ASSETGEN_TREE); without them
// these skip.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "support/scratch_folder.h"
#include "foundation/archive_drive.h"
#include "foundation/drive.h"
#include "puzzle/demo.h"
#include "puzzle/pack.h"
#include "puzzle/simulation.h"
#include "scene/headless_sprites.h"

using namespace Bounzel;

namespace {

namespace fs = std::filesystem;

class ShippedPacks : public ::testing::Test {
protected:
    void SetUp() override {
        const char* env = std::getenv("ASSETGEN_TREE");
        if (!env || !fs::exists(fs::path(env) / "assets" / "gamemode"))
            GTEST_SKIP() << "run through ctest: the tile sprites come from the generator's set-up test";
        Norv::CDiskDrive assets(Norv::CString((fs::path(env) / "assets").string().c_str()));
        ASSERT_GT(tiles.LoadFolder(assets, "/gamemode/tile sprites"), 20);
        ASSERT_GT(game.LoadFolder(assets, "/gamemode/sprites"), 10);
    }

    // The level's text from the levels drive.
    std::string Read(Norv::CDrive& drive, const Norv::CString& path) {
        std::unique_ptr<Norv::CFile> file = drive.OpenFile(path, Norv::kModeRead);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(file->IsOpen() && file->ReadAll(bytes)) << path.c_str();
        return std::string(bytes.begin(), bytes.end());
    }

    // Every pack of the levels drive, every level, both proofs; `idle` adds the runs
    // without input.
    void CheckEveryLevel(Norv::CDrive& levels, bool idle);

    CHeadlessSprites tiles, game;
};

constexpr uint32_t kTickLimit = 30000;

}  // namespace

void ShippedPacks::CheckEveryLevel(Norv::CDrive& levels, bool idleRuns) {
    const std::vector<Norv::CString> packs = ListPacks(levels, true);
    int tutorials = 0, ordinary = 0;
    for (const Norv::CString& name : packs) {
        SCOPED_TRACE(name.c_str());
        CPack pack;
        ASSERT_TRUE(pack.Load(levels, name.View(), [&](Norv::CFile& file) {
            std::vector<uint8_t> bytes;
            CSimulation sim(tiles, game);
            return file.ReadAll(bytes) &&
                   sim.LoadLevel(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }));
        (pack.IsTutorial() ? tutorials : ordinary) += 1;
        // Every shipped pack, the tutorial too, is a whole pack of ten.
        EXPECT_EQ(pack.GetLevelCount(), CPack::kMaxLevels);
        for (int i = 0; i < pack.GetLevelCount(); ++i) {
            SCOPED_TRACE(pack.GetLevelPath(i).c_str());
            const std::string level = Read(levels, pack.GetLevelPath(i));
            for (bool kid : {false, true}) {
                SCOPED_TRACE(kid ? "kid" : "normal");
                const Norv::CString proofPath =
                    pack.IsTutorial() && !kid ? pack.GetDemoPath(i) : pack.GetProofPath(i, kid);
                CDemo demo;
                Norv::CString archived;
                bool hasLevel = false;
                if (!ReadAnyDemo(levels.OpenFile(proofPath, Norv::kModeRead), demo, archived, hasLevel)) {
                    ADD_FAILURE() << "no proof: " << proofPath.c_str();
                    continue;
                }
                EXPECT_FALSE(hasLevel);  // proofs beside their levels are plain streams

                CSimulation sim(tiles, game);
                sim.SetRecordSounds(false);
                sim.SetKidMode(kid);
                ASSERT_TRUE(sim.LoadLevel(level));
                sim.PlayDemo(demo);
                sim.Run(kTickLimit);
                EXPECT_NE(sim.GetCompleteShownTick(), 0u) << "pills left " << sim.GetPillsRemaining();
                EXPECT_EQ(sim.GetLivesLost(), 0);
                EXPECT_GE(demo.GetCount(), sim.GetCompleteShownTick());

                if (!idleRuns) continue;
                CSimulation idle(tiles, game);
                idle.SetRecordSounds(false);
                idle.SetKidMode(kid);
                ASSERT_TRUE(idle.LoadLevel(level));
                idle.PlayDemo(CDemo(demo.GetSeed()));
                idle.Run(kTickLimit);
                EXPECT_EQ(idle.GetCompleteTick(), 0u) << "won without input";
            }
        }
    }
    EXPECT_EQ(tutorials, 1);
    EXPECT_GE(ordinary, 5);
}

TEST_F(ShippedPacks, EveryLevelIsWonByItsProofsAndNeverWithoutInput) {
    Norv::CDiskDrive folder(BOUNZEL_DATA "/levels");
    ASSERT_TRUE(folder.IsValid());
    CheckEveryLevel(folder, true);
}

TEST_F(ShippedPacks, TheLevelsArchivePlaysTheSame) {
    BounzelTest::CScratchFolder scratch{"bounzel_packs"};
    Norv::CArchiveDrive archive;
    ASSERT_TRUE(Norv::MountOrBuildArchive(archive, Norv::CString(scratch.File("levels.bz").c_str()), "levels",
                                          BOUNZEL_DATA "/levels/"));
    CheckEveryLevel(archive, false);
}

// The check above fails a level whose proof is missing, normal or kid: a copy of the
// tutorial with one of each taken away.
TEST_F(ShippedPacks, ALevelWithoutItsProofFails) {
    BounzelTest::CScratchFolder scratch{"bounzel_packs_missing"};
    const fs::path pack = scratch.Path() / "tutorial";
    fs::copy(BOUNZEL_DATA "/levels/tutorial", pack, fs::copy_options::recursive);
    std::vector<fs::path> demos;
    for (const auto& entry : fs::directory_iterator(pack))
        if (entry.path().extension() == ".bzdemo") demos.push_back(entry.path());
    ASSERT_GE(demos.size(), 2u);
    std::sort(demos.begin(), demos.end());
    const std::string stem = demos[1].stem().string();
    fs::remove(demos[0]);
    ASSERT_TRUE(fs::remove(pack / "proofs" / (stem + ".kid.bzdemo")));

    Norv::CDiskDrive folder(Norv::CString((scratch.Path().string() + "/").c_str()));
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        CheckEveryLevel(folder, false);
    }
    std::vector<std::string> missing;
    for (int i = 0; i < failures.size(); ++i) {
        const std::string message = failures.GetTestPartResult(i).message();
        if (message.find("no proof") != std::string::npos) missing.push_back(message);
    }
    ASSERT_EQ(missing.size(), 2u) << failures.size() << " failures";
    EXPECT_NE(missing[0].find(demos[0].filename().string()), std::string::npos) << missing[0];
    EXPECT_NE(missing[1].find(stem + ".kid.bzdemo"), std::string::npos) << missing[1];
}
