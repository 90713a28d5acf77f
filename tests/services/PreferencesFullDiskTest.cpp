/*
 * Checks that a preferences store keeps working on a full disk: it opens, gives back the stored
 * values, and does not get moved aside as damaged. Each test stores values while space is left,
 * fills the disk, and starts the log capture before opening the store again, so that messages from
 * the opening are counted. The first test then frees the disk and checks that changes made in the
 * meantime reach the file.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/PreferencesStore.h"
#include "tests/support/FullDisk.h"

namespace {

namespace fs = std::filesystem;
using spy::LogLevel;
using spy::PreferencesStore;
using spytest::FullDisk;

constexpr const char* kCannotSave = "Progress cannot be saved: ";

/// Files beside the store that a damaged store is moved to.
std::vector<fs::path> MovedAside(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) found.push_back(entry.path());
    return found;
}

// Has to run before the disk is filled, since it expects its save to succeed. A failed ASSERT ends
// this helper alone, and the calling test goes on.
void StoreStock(const fs::path& file, std::int32_t clicks)
{
    auto store = PreferencesStore::Open(file);
    ASSERT_TRUE(store) << store.Message();
    store.Value()->SetInt("AvailableClicks", clicks);
    store.Value()->SetInt("MagnifierUses", 4);
    ASSERT_TRUE(store.Value()->Save());
}

} // namespace

TEST(PreferencesFullDisk, AStoreOpenedOnAFullDiskKeepsThePlayersStockSaysSoOnceAndSavesWhenThereIsRoom)
{
    // A full disk once stopped the game before its window: the store would not open at all.
    for (FullDisk::Kind kind : {FullDisk::Kind::Injected, FullDisk::Kind::Tmpfs}) {
        SCOPED_TRACE(FullDisk::Name(kind));
        FullDisk disk(kind);
        if (!disk.Usable()) {
            std::printf("skipped on a tmpfs: %s\n", disk.Why().c_str());
            continue;
        }
        const fs::path file = disk.Path() / "preferences.db";
        StoreStock(file, 7);
        disk.Fill();
        spy::LogCapture log;
        auto opened = PreferencesStore::Open(file);
        ASSERT_TRUE(opened) << opened.Message();
        PreferencesStore& store = *opened.Value();
        EXPECT_EQ(store.GetInt("AvailableClicks"), 7) << "the player's stock, read without writing";
        EXPECT_EQ(store.GetInt("MagnifierUses"), 4);
        // Leaves 6, 5 and then 4 clicks in memory while none of them can be written.
        for (int spent = 1; spent <= 3; ++spent) {
            store.SetInt("AvailableClicks", 7 - spent);
            store.SaveProgress();
            EXPECT_TRUE(store.SavesFailing());
        }
        EXPECT_FALSE(store.Save()) << "nothing is reported saved that is not";
        // The single line has to cover the opening, three SaveProgress calls and one Save.
        EXPECT_EQ(log.CountContaining(LogLevel::Error, kCannotSave), 1u) << "said once, not once a save";
        EXPECT_TRUE(MovedAside(disk.Path()).empty()) << "a full disk is no damage";

        disk.Free();
        // Only the magnifier count changes after space returns, yet the reopened store must also
        // show 7 - 3 = 4 clicks, so changes from the failed saves have to stay pending.
        store.SetInt("MagnifierUses", 3);
        store.SaveProgress();
        EXPECT_FALSE(store.SavesFailing());
        EXPECT_EQ(log.CountContaining(LogLevel::Info, "progress is saved again"), 1u);
        // Open runs before the assignment replaces the earlier result. The reference store was
        // taken from that result, so from here on values are read through opened.
        opened = PreferencesStore::Open(file);
        ASSERT_TRUE(opened) << opened.Message();
        EXPECT_EQ(opened.Value()->GetInt("AvailableClicks"), 4) << "what changed meanwhile is written";
        EXPECT_EQ(opened.Value()->GetInt("MagnifierUses"), 3);
        EXPECT_EQ(log.CountContaining(LogLevel::Error, kCannotSave), 1u);
    }
}

TEST(PreferencesFullDisk, AStartUpTestWriteThatFailsForLackOfSpaceDoesNotMoveTheStoreAside)
{
    // The test write of a store kept with a rollback journal needs a journal file, and a disk
    // with no room for one more file answers "unable to open": that was taken for damage, and
    // the player's store moved aside.
    for (FullDisk::Kind kind : {FullDisk::Kind::Injected, FullDisk::Kind::Tmpfs}) {
        SCOPED_TRACE(FullDisk::Name(kind));
        FullDisk disk(kind, 4u << 20, 32);
        if (!disk.Usable()) {
            std::printf("skipped on a tmpfs: %s\n", disk.Why().c_str());
            continue;
        }
        const fs::path file = disk.Path() / "preferences.db";
        StoreStock(file, 9);
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            // Leaving write-ahead logging is recorded in the database file, so the next Open finds
            // a store with a rollback journal. The switch itself writes to the file and so comes
            // before the disk is filled.
            ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        disk.Fill();
        // The injected limit is set by a call, while a tmpfs has to be used up with real files.
        if (kind == FullDisk::Kind::Injected) spy::SimulatedDiskSpace::Set(0, false);
        if (kind == FullDisk::Kind::Tmpfs) {
            // Every entry taken too, so that no journal can be made.
            for (int i = 0; i < 100; ++i) {
                // Empty files take entries without needing data space. Closing each one keeps the
                // process from running out of handles, so that a failed fopen points to the disk.
                std::FILE* f = std::fopen((disk.Path() / ("taken" + std::to_string(i))).c_str(), "w");
                if (!f) break;
                std::fclose(f);
            }
        }
        spy::LogCapture log;
        auto opened = PreferencesStore::Open(file);
        ASSERT_TRUE(opened) << opened.Message();
        EXPECT_EQ(opened.Value()->GetInt("AvailableClicks"), 9);
        EXPECT_TRUE(MovedAside(disk.Path()).empty()) << "the player's store stays where it is";
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "is unusable"), 0u);
        // This test calls no save after the disk is full, so the message has to come from the
        // opening alone.
        EXPECT_EQ(log.CountContaining(LogLevel::Error, kCannotSave), 1u);
    }
}
