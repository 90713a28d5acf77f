/*
 * Plays a short windowed run whose data folder lies on a full disk, then frees the disk midway and
 * checks that progress was reported as unsaved and stored afterwards. The preferences are seeded
 * before the disk is filled, the frame callback spends clicks at fixed frames, and the store is
 * reopened after the run to see what reached the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/window/WindowedRun.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/services/Preferences.h"
#include "engine/services/PreferencesStore.h"
#include "game/play/ClickData.h"
#include "game/play/HiddenObjectManager.h"
#include "tests/support/FullDisk.h"

using namespace spy;
using spytest::FullDisk;

namespace {

const std::filesystem::path kFixture = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search";

} // namespace

TEST(FullDiskPlay, PlayStartsOnAFullDiskSaysOnceThatProgressCannotBeSavedAndSavesWhenThereIsRoom)
{
    // The game once stopped with status 1 before its window when the data folder's disk was full.
    for (FullDisk::Kind kind : {FullDisk::Kind::Injected, FullDisk::Kind::Tmpfs}) {
        SCOPED_TRACE(FullDisk::Name(kind));
        FullDisk disk(kind);
        // Passes over this kind of disk alone; GTEST_SKIP would leave the whole test, including
        // kinds still to come.
        if (!disk.Usable()) {
            std::printf("skipped on a tmpfs: %s\n", disk.Why().c_str());
            continue;
        }
        {
            // The braces release this store before the disk is filled and the game opens the same
            // file.
            auto store = PreferencesStore::Open(disk.Path() / "preferences.db");
            ASSERT_TRUE(store) << store.Message();
            store.Value()->SetInt("AvailableClicks", 8);
            ASSERT_TRUE(store.Value()->Save());
        }
        disk.Fill();
        // Created anew for each kind, so the counts of one below apply to a single run.
        LogCapture log;
        WindowedOptions options;
        options.content = kFixture;
        options.scene = "Search";
        options.dataFolder = disk.Path();
        options.frameLimit = 16;
        bool noticeShown = false, stockKept = false;
        options.onFrame = [&](World& world, SdlWindow&) {
            const std::uint64_t frame = world.Time().FrameCount();
            // Looked up afresh in each frame and null while there is no manager, hence the guards
            // below.
            ClickData* clicks =
                HiddenObjectManager::Instance ? HiddenObjectManager::Instance->clickData.Get() : nullptr;
            if (frame == 4) stockKept = clicks && clicks->availableClicks == 8;
            // The stock goes 8, 7, 6 while the disk is full. Room returns at frame 8, and the
            // change at frame 10 makes it 5, so finding 5 on disk shows that the two earlier
            // changes were kept.
            if (frame == 5 && clicks) clicks->ChangeClicks(-1);
            if (frame == 6 && clicks) clicks->ChangeClicks(-1);
            // By now the open (a real full disk) or the first save (the injected one) has found it.
            if (frame == 7) {
                SceneObject* notice = world.FindObject("Save Notice");
                noticeShown = notice && notice->IsActiveInHierarchy();
            }
            if (frame == 8) disk.Free();
            if (frame == 10 && clicks) clicks->ChangeClicks(-1);
        };
        ASSERT_EQ(RunWindowed(options), 0);
        EXPECT_TRUE(noticeShown) << "said on screen";
        EXPECT_TRUE(stockKept) << "the player's stock, read from the full disk";
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "Progress cannot be saved: "), 1u) << "said once in the log";
        EXPECT_EQ(log.CountContaining(LogLevel::Info, "progress is saved again"), 1u);
        auto reopened = PreferencesStore::Open(disk.Path() / "preferences.db");
        ASSERT_TRUE(reopened) << reopened.Message();
        EXPECT_EQ(reopened.Value()->GetInt("AvailableClicks"), 5) << "saved once there was room, with what came before";
        for (const auto& entry : std::filesystem::directory_iterator(disk.Path()))
            EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << "nothing moved aside";
    }
}
