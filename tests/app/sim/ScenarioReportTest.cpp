#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "app/sim/ScenarioRunner.h"
#include "app/sim/Utf8Json.h"
#include "engine/services/PreferencesStore.h"
#include "tests/support/ScratchDir.h"

using nlohmann::json;

namespace {

const std::filesystem::path kFixture = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search";

TEST(ScenarioReport, BytesThatAreNotUtf8AreEscapedInStringsAndKeysAtAnyDepth)
{
    json value = {{"plain", "Сыщик"},
                  {"list", {"ok", "bad\xff", 3, nullptr, {{"deep\xfe", {"\xc0"}}}}},
                  {"key\x80", "value\xed\xa0\x80"}};
    json expected = {{"plain", "Сыщик"},
                     {"list", {"ok", "bad\\xff", 3, nullptr, {{"deep\\xfe", {"\\xc0"}}}}},
                     {"key\\x80", "value\\xed\\xa0\\x80"}};
    EXPECT_THROW(static_cast<void>(value.dump()), json::type_error) << "nlohmann refuses bytes that are not UTF-8";
    json safe = spy::sim::WithValidUtf8(value);
    EXPECT_EQ(safe, expected);
    EXPECT_NO_THROW(static_cast<void>(safe.dump()));
}

/// Runs `scenario` with the store file as its `prefs`; the report must dump.
json RunWithStore(json scenario, const std::filesystem::path& store)
{
    scenario["prefs"] = store.string();
    spy::sim::Outcome out = spy::sim::RunScenario(scenario, kFixture);
    EXPECT_EQ(out.exitCode, 0) << out.error;
    EXPECT_NO_THROW(static_cast<void>(out.report.dump(2)));
    return out.report;
}

TEST(ScenarioReport, StoredStringsThatAreNotUtf8StillGiveAReport)
{
    spytest::ScratchDir dir;
    std::filesystem::path file = dir.Path() / "preferences.db";
    {
        auto store = spy::PreferencesStore::Open(file);
        ASSERT_TRUE(store.Ok()) << store.Message();
        store.Value()->SetString("LastClaimDate", "2026-12-22\xff");
        store.Value()->SetString("Note", "kept\xfe");
        store.Value()->SetInt("Level_\xc3(_Stars", 2);
        ASSERT_TRUE(store.Value()->Save().Ok());
    }
    // The shipped menu's daily reward reads the date, fails to parse it and logs it as it is. The
    // services it waits for start in the title scene, from which the level select leads there.
    json toMenu = json::array({{{"frames", 2}},
                               {{"click", "Canvas/PlayButton"}},
                               {{"frames", 2}},
                               {{"click", "Canvas/Levels/ClassicButton"}},
                               {{"seconds", 3}}});
    json report = RunWithStore({{"scene", "Cover"}, {"steps", toMenu}}, file);
    EXPECT_EQ(report["prefs"]["Note"], "kept\\xfe");
    EXPECT_EQ(report["prefs"]["Level_\\xc3(_Stars"], 2);
    EXPECT_FALSE(report["prefs"].contains("LastClaimDate")) << "a date that never parses is removed";
    std::size_t lines = 0;
    for (const json& line : report["log"]) {
        lines += line["text"] == "DailyRewardManager: the stored \"LastClaimDate\" \"2026-12-22\\xff\" is not a "
                                 "date-time; removed it, so the next claim starts at day 1";
    }
    EXPECT_EQ(lines, 1u);

    auto reopened = spy::PreferencesStore::Open(file);
    ASSERT_TRUE(reopened.Ok()) << reopened.Message();
    EXPECT_EQ(reopened.Value()->GetString("Note"), "kept\xfe") << "the store keeps the bytes";
    EXPECT_FALSE(reopened.Value()->HasKey("LastClaimDate"));
}

TEST(ScenarioReport, DamagedStoreNamingItselfInBytesThatAreNotUtf8StartsFromDefaults)
{
    spytest::ScratchDir dir;
    std::filesystem::path file = dir.Path() / "preferences.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // A schema entry that does not parse, whose name SQLite quotes in its error message.
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
                           "WITHOUT ROWID; INSERT INTO prefs VALUES('AvailableClicks', 0, 3); "
                           "PRAGMA writable_schema = ON; INSERT INTO sqlite_schema "
                           "VALUES('table', CAST(X'53ff70' AS TEXT), CAST(X'53ff70' AS TEXT), 0, 'CREATE TABLE x(')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    json report = RunWithStore({{"content", kFixture.string()}, {"scene", "Search"}}, file);
    EXPECT_EQ(report["prefs"], json::object()) << "the game started from defaults, without the stored 3 clicks";
    std::size_t lines = 0;
    for (const json& line : report["log"]) {
        std::string text = line["text"];
        if (text.find("Preferences store") == std::string::npos) continue;
        ++lines;
        EXPECT_EQ(line["level"], "error");
        EXPECT_NE(text.find("is unusable (malformed database schema (S\\xffp)); moved it to \"" + file.string() +
                            ".corrupt-"),
                  std::string::npos)
            << text;
    }
    EXPECT_EQ(lines, 1u);
}

} // namespace
