// The level packs the game ships (data/levels), played as the game plays them, with the
// generated tile sprites, from the folder and from "levels.bz" built from it as the game
// builds it: every level is won by its proofs, normal and kid, and none is won without
// input. A tutorial level's demonstration beside it is its normal proof and
// must last until the level is won, or the player would be handed a level mid-way.
// The tile sprites come from the generator's set-up test (ASSETGEN_TREE); without them
// these skip.

#include <gtest/gtest.h>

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

    void CheckEveryLevel(Norv::CDrive& levels);

    CHeadlessSprites tiles, game;
};

constexpr uint32_t kTickLimit = 30000;

}  // namespace

// Every pack of the levels drive, every level, both proofs, and a run without input.
void ShippedPacks::CheckEveryLevel(Norv::CDrive& levels) {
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
        EXPECT_GE(pack.GetLevelCount(), 3);
        // Ten levels make a pack: the game moves on to the next pack after the tenth.
        EXPECT_LE(pack.GetLevelCount(), 10);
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
                ASSERT_TRUE(ReadAnyDemo(levels.OpenFile(proofPath, Norv::kModeRead), demo, archived, hasLevel))
                    << proofPath.c_str();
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
    EXPECT_GE(ordinary, 1);
}

TEST_F(ShippedPacks, EveryLevelIsWonByItsProofsAndNeverWithoutInput) {
    Norv::CDiskDrive folder(BOUNZEL_DATA "/levels");
    ASSERT_TRUE(folder.IsValid());
    CheckEveryLevel(folder);
}

TEST_F(ShippedPacks, TheLevelsArchivePlaysTheSame) {
    BounzelTest::CScratchFolder scratch{"bounzel_packs"};
    Norv::CArchiveDrive archive;
    ASSERT_TRUE(Norv::MountOrBuildArchive(archive, Norv::CString(scratch.File("levels.bz").c_str()), "levels",
                                          BOUNZEL_DATA "/levels/"));
    CheckEveryLevel(archive);
}
