/*
 * Pins down the preferences store: its typing rules on in-memory stores, then saving, reopening,
 * failed writes and damaged files on disk, and last the choice of the data directory. Changes live
 * in memory until Save commits them together to an SQLite file, so the file tests set, save, drop
 * the store and open it again. Raw SQLite connections and patched bytes produce the locks and
 * damage that the store's own calls would not. A LogCapture placed just before an open shows what
 * that open logged.
 */
#include "engine/services/PreferencesStore.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/services/DataDirectory.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchDir.h"

namespace spy {

// GoogleTest finds this by argument-dependent lookup, which searches the namespace of Entry's
// class. Inside the unnamed namespace below it would not be found, and failures would print raw
// bytes.
void PrintTo(const PreferencesStore::Entry& entry, std::ostream* out)
{
    *out << '"' << entry.key << "\" = ";
    // Prints the value without its type, so an int 12 and a float 12 can look alike in a failure
    // message.
    std::visit([out](const auto& value) { *out << ::testing::PrintToString(value); }, entry.value);
}

namespace {

namespace fs = std::filesystem;
using Entry = PreferencesStore::Entry;
using Value = PreferencesStore::Value;

// Picks the setter from the type the variant holds. At most one branch runs, and a type not listed
// here would be passed over silently.
void Set(PreferencesStore& store, const std::string& key, const Value& value)
{
    if (const auto* number = std::get_if<std::int32_t>(&value)) store.SetInt(key, *number);
    if (const auto* real = std::get_if<float>(&value)) store.SetFloat(key, *real);
    if (const auto* text = std::get_if<std::string>(&value)) store.SetString(key, *text);
}

// A file that cannot be opened reads as an empty string, so a comparison alone does not prove that
// the file exists.
std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file when this
// returns.
void WriteBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Byte i is seed + 31 * i, cut to eight bits: 'g' (103) gives 103, 134, 165 and so on. Two
// different seeds differ in every byte, which lets a test tell the copies apart.
std::string Garbage(char seed)
{
    std::string bytes(4096, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(seed + i * 31);
    return bytes;
}

std::string Quoted(const fs::path& file) { return "\"" + file.string() + "\""; }

/// Runs `sql` on a fresh database; with `keepLog` the commits stay in the -wal file, as after a crash.
void ExecRaw(const fs::path& file, const char* sql, bool keepLog = false)
{
    sqlite3* db = nullptr;
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    if (keepLog) {
        // The mode has to be set before `sql` runs, so that its commits go to the log; the next
        // call then stops the closing connection from folding the log into the file and deleting
        // it.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    if (keepLog) {
        ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
    }
}

using spytest::ChildGuard;
using spytest::ScratchDir;

// Reports a failed open and returns null, since ASSERT cannot be used in a function that returns a
// value. Callers therefore check for null before they use the store.
std::unique_ptr<PreferencesStore> OpenOrFail(const fs::path& file)
{
    auto opened = PreferencesStore::Open(file);
    EXPECT_TRUE(opened.Ok()) << (opened.Ok() ? "" : opened.Message());
    // The result is moved from so that ownership of the store passes to the caller.
    return opened.Ok() ? std::move(opened).Value() : nullptr;
}

TEST(PreferencesStoreTest, MissingKeysGiveTheCallersDefault)
{
    auto store = PreferencesStore::OpenInMemory();
    EXPECT_FALSE(store->HasKey("volume"));
    EXPECT_EQ(store->GetInt("volume", 7), 7);
    EXPECT_EQ(store->GetFloat("volume", 0.25f), 0.25f);
    EXPECT_EQ(store->GetString("volume", "loud"), "loud");
    EXPECT_EQ(store->GetInt("volume"), 0);
    EXPECT_EQ(store->GetString("volume"), "");
    // Asking with a default does not store that default.
    EXPECT_TRUE(store->Entries().empty());
}

TEST(PreferencesStoreTest, ReadingAsAnotherTypeGivesTheDefault)
{
    // The same number in each of the three types: stored as 12.0f, GetInt gives its default -1 and
    // GetString gives "default", so nothing is converted.
    const Value stored[] = {std::int32_t{12}, 12.0f, std::string("12")};
    for (const Value& value : stored) {
        SCOPED_TRACE(::testing::PrintToString(Entry{"key", value}));
        auto store = PreferencesStore::OpenInMemory();
        Set(*store, "key", value);
        EXPECT_TRUE(store->HasKey("key"));
        EXPECT_EQ(store->GetInt("key", -1), std::holds_alternative<std::int32_t>(value) ? 12 : -1);
        EXPECT_EQ(store->GetFloat("key", -1.0f), std::holds_alternative<float>(value) ? 12.0f : -1.0f);
        EXPECT_EQ(store->GetString("key", "default"), std::holds_alternative<std::string>(value) ? "12" : "default");
    }
}

TEST(PreferencesStoreTest, SettingAnotherTypeReplacesTheValue)
{
    auto store = PreferencesStore::OpenInMemory();
    store->SetString("difficulty", "hard");
    store->SetInt("difficulty", 3);
    EXPECT_EQ(store->GetString("difficulty", "none"), "none");
    // A key has one value whatever its type; the string is gone, not kept beside the int.
    EXPECT_EQ(store->Entries(), (std::vector<Entry>{{"difficulty", std::int32_t{3}}}));
}

TEST(PreferencesStoreTest, NaNIsRefusedWithAWarning)
{
    auto store = PreferencesStore::OpenInMemory();
    store->SetFloat("gamma", 2.2f);
    // Starts after the valid set, so the one expected line can come from the refused call alone.
    LogCapture capture;
    store->SetFloat("gamma", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store->GetFloat("gamma"), 2.2f);
    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{{LogLevel::Warning, "Preferences: SetFloat(\"gamma\") was given "
                                                                         "NaN; the key is unchanged"}}));
}

// GoogleTest builds a new fixture for each test, so each one gets its own scratch directory and a
// path where no file exists yet.
class PreferencesFileTest : public ::testing::Test {
protected:
    fs::path File() const { return m_dir.Path() / "preferences.db"; }

    ScratchDir m_dir;
};

TEST_F(PreferencesFileTest, ValuesRoundTripThroughSaveAndReopen)
{
    // The limits of each type, plus texts that a careless path to SQL would damage: a nul inside a
    // string, an empty key, and quotes that would end a literal if they were pasted into a
    // statement. The nul case passes its length, because the literal alone would end at the "a".
    const std::vector<Entry> cases = {
        {"int.min", std::numeric_limits<std::int32_t>::min()},
        {"int.max", std::numeric_limits<std::int32_t>::max()},
        {"int.zero", std::int32_t{0}},
        {"float.negative", -1234.5678f},
        {"float.whole", 2.0f},
        {"float.smallest", std::numeric_limits<float>::denorm_min()},
        {"float.lowest", std::numeric_limits<float>::lowest()},
        {"float.infinity", std::numeric_limits<float>::infinity()},
        {"string.empty", std::string()},
        {"string.cyrillic", std::string("Сыщик нашёл ключ")},
        {"string.with-nul", std::string("a\0b", 3)},
        {"", std::string("the empty key")},
        {"it's \"quoted\"'; DROP TABLE prefs; --", std::string("'); DROP TABLE prefs; --")},
    };
    std::vector<Entry> expected = cases;
    // Entries come back in the order of their keys, so the expected list is sorted the same way.
    std::sort(expected.begin(), expected.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

    auto store = OpenOrFail(File());
    ASSERT_NE(store, nullptr);
    for (const Entry& entry : cases) Set(*store, entry.key, entry.value);
    // Compared before the save as well, so that a difference after reopening points to the file
    // and not to the setters.
    EXPECT_EQ(store->Entries(), expected);
    ASSERT_TRUE(store->Save().Ok());
    // Closes the first store before the second one opens, so the values below can come from the
    // file alone.
    store.reset();

    store = OpenOrFail(File());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Entries(), expected);
    // A whole-number float must not come back as an int.
    EXPECT_EQ(store->GetInt("float.whole", -1), -1);
    EXPECT_EQ(store->GetFloat("float.whole", -1.0f), 2.0f);
}

TEST_F(PreferencesFileTest, HandEditedFloatsReadAsTheNearestFloat)
{
    // Type 1 marks a float here. The rows hold what a float cannot: 1e300 is beyond its range and
    // reads as infinity, 1e-300 is too small and reads as zero, and the integer 3 still reads as
    // 3.0.
    ExecRaw(File(), "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID; "
                    "INSERT INTO prefs VALUES('huge', 1, 1e300), ('-huge', 1, -1e300), ('largest', 1, "
                    "3.4028234663852886e38), ('whole', 1, 3), ('tiny', 1, 1e-300)");
    auto store = OpenOrFail(File());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetFloat("huge"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store->GetFloat("-huge"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(store->GetFloat("largest"), std::numeric_limits<float>::max());
    EXPECT_EQ(store->GetFloat("whole"), 3.0f);
    // The default of -1 tells a stored value rounded to zero apart from a missing or rejected row.
    EXPECT_EQ(store->GetFloat("tiny", -1.0f), 0.0f);
}

TEST_F(PreferencesFileTest, OnlySavedChangesSurviveReopen)
{
    auto store = OpenOrFail(File());
    ASSERT_NE(store, nullptr);
    store->SetInt("volume", 1);
    ASSERT_TRUE(store->Save().Ok());
    store->SetInt("volume", 2);
    store->SetString("language", "ru");
    EXPECT_EQ(store->GetInt("volume"), 2);
    // Destroying the store does not save: the second volume and the language are lost with it.
    store.reset();

    store = OpenOrFail(File());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Entries(), (std::vector<Entry>{{"volume", std::int32_t{1}}}));
}

TEST_F(PreferencesFileTest, DeletionsPersistAfterSave)
{
    auto store = OpenOrFail(File());
    ASSERT_NE(store, nullptr);
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->SetInt("c", 3);
    ASSERT_TRUE(store->Save().Ok());

    store->DeleteKey("a");
    // Deleting a key that does not exist is accepted and does not make the save fail.
    store->DeleteKey("never-set");
    EXPECT_FALSE(store->HasKey("a"));
    ASSERT_TRUE(store->Save().Ok());
    // The new store opens while the old one is still alive, because the assignment destroys the
    // old one afterwards. The saved deletion must be visible to a second connection without a
    // clean close.
    store = OpenOrFail(File());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Entries(), (std::vector<Entry>{{"b", std::int32_t{2}}, {"c", std::int32_t{3}}}));

    // Keys set after DeleteAll in the same save must survive the wipe.
    store->DeleteAll();
    // The wipe shows in memory at once, before any save.
    EXPECT_TRUE(store->Entries().empty());
    store->SetInt("d", 4);
    ASSERT_TRUE(store->Save().Ok());
    store = OpenOrFail(File());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Entries(), (std::vector<Entry>{{"d", std::int32_t{4}}}));
}

TEST_F(PreferencesFileTest, FailedSaveKeepsChangesForTheNextSave)
{
    auto store = OpenOrFail(File());
    ASSERT_NE(store, nullptr);
    store->SetInt("volume", 1);
    ASSERT_TRUE(store->Save().Ok());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock straight away, so until the rollback no other
    // connection can write to the file.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // With nothing to write, a save must not even wait for the lock.
    EXPECT_TRUE(store->Save().Ok());
    store->SetInt("volume", 1);
    EXPECT_TRUE(store->Save().Ok()) << "setting the value it already has is not a change";

    store->SetInt("volume", 2);
    Result<void> blocked = store->Save();
    ASSERT_FALSE(blocked.Ok());
    EXPECT_NE(blocked.Message().find(Quoted(File())), std::string::npos) << blocked.Message();
    // The failed save keeps the new value in memory instead of falling back to the stored 1.
    EXPECT_EQ(store->GetInt("volume"), 2);

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Nothing is set again before this call, so the 2 found after reopening can only come from the
    // change kept since the failed save.
    EXPECT_TRUE(store->Save().Ok());
    store = OpenOrFail(File());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("volume"), 2);
}

// Looks past the store's memory at what is committed in the file. A file that does not open, a
// missing table and a missing key all give nullopt.
std::optional<std::int64_t> ReadRawInt(const fs::path& file, const char* key)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    std::optional<std::int64_t> value;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
    }
    // Finalizing comes first because sqlite3_close refuses to close a connection that still has a
    // statement. A null statement is accepted here.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

TEST_F(PreferencesFileTest, SaveIsAllOrNothing)
{
    auto store = OpenOrFail(File());
    ASSERT_NE(store, nullptr);
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Save().Ok());
    // Stands in for a write that fails halfway through, such as a full disk.
    ExecRaw(File(), "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'refused' "
                    "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END");

    // One change the trigger lets through and one it aborts; together they show whether the first
    // is undone with the second.
    store->SetInt("a", 2);
    store->SetInt("refused", 3);
    Result<void> failed = store->Save();
    ASSERT_FALSE(failed.Ok());
    EXPECT_NE(failed.Message().find("refused by trigger"), std::string::npos) << failed.Message();
    // Asked of the file, because the store itself already answers 2.
    EXPECT_EQ(ReadRawInt(File(), "a"), 1) << "part of a failed save was written";

    ExecRaw(File(), "DROP TRIGGER refuse");
    // Both changes were kept through the failure, so this save writes them without their being set
    // again.
    ASSERT_TRUE(store->Save().Ok());
    EXPECT_EQ(ReadRawInt(File(), "a"), 2);
    EXPECT_EQ(ReadRawInt(File(), "refused"), 3);
}

TEST_F(PreferencesFileTest, OpenCreatesMissingDirectoriesOrReportsWhyNot)
{
    fs::path nested = m_dir.Path() / "a" / "b" / "preferences.db";
    auto store = OpenOrFail(nested);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(fs::is_regular_file(nested));

    // A regular file stands where the parent directory would have to be, so no directory can be
    // created there.
    WriteBytes(m_dir.Path() / "blocker", "a file where a directory should be");
    fs::path blocked = m_dir.Path() / "blocker" / "preferences.db";
    LogCapture capture;
    auto failed = PreferencesStore::Open(blocked);
    ASSERT_FALSE(failed.Ok());
    EXPECT_NE(failed.Message().find(Quoted(blocked)), std::string::npos) << failed.Message();
    // The failure is handed to the caller in the result and is not logged as well.
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PreferencesFileTest, SavedValuesSurviveTheProcessBeingKilled)
{
    // The child reports through this pipe once its save has returned, so the kill cannot come
    // before the commit.
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    ChildGuard child;
    child.pid = fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        // Only plain calls and _exit here: the child must never return into the test runner.
        close(channel[0]);
        // Ends the child by SIGALRM after 30 s, in case the parent dies and cannot kill it.
        alarm(30);
        // Stays 'E' unless both the open and the save succeed.
        char report = 'E';
        auto opened = PreferencesStore::Open(File());
        if (opened.Ok()) {
            PreferencesStore& store = *opened.Value();
            store.SetInt("level", 7);
            store.SetString("detective", "Ада");
            if (store.Save().Ok()) report = 'S';
            // Set but not saved, so the parent must find 7 and not 8.
            store.SetInt("level", 8);
        }
        if (write(channel[1], &report, 1) != 1 || report != 'S') _exit(1);
        // Waits with the store still open; leaving this block would run its destructor and close
        // the database cleanly.
        for (;;) pause();
    }
    // With the parent's copy of the write end closed, a child that dies early shows up as end of
    // file instead of as a wait for the full timeout.
    close(channel[1]);

    pollfd wait{channel[0], POLLIN, 0};
    int ready = poll(&wait, 1, 10000);
    char report = 0;
    // poll also returns 1 when the other end hangs up, so the byte has to be read before it counts
    // as a report.
    bool gotReport = ready == 1 && read(channel[0], &report, 1) == 1;
    close(channel[0]);
    // Comes before the assertions, so the child is gone whichever of them fails.
    kill(child.pid, SIGKILL);
    int status = child.Reap();
    ASSERT_TRUE(gotReport) << "the child did not report within 10 s";
    ASSERT_EQ(report, 'S') << "the child could not open or save the store";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The commit must still be only in the log; a clean close would have folded it in.
    EXPECT_TRUE(fs::exists(File().string() + "-wal"));

    auto store = OpenOrFail(File());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("level"), 7);
    EXPECT_EQ(store->GetString("detective"), "Ада");
}

// Takes two digits per byte, so "0a1f" gives the bytes 10 and 31. An odd digit at the end is
// ignored, and a pair that does not start with a hex digit makes std::stoi throw.
std::string FromHex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return bytes;
}

/// A 266-byte file the fuzzer found: SQLite reads a record in it as longer than any allocation
/// can be, and reports "out of memory" for it.
constexpr std::string_view kRecordBeyondMemory =
    "53514c69746520666f726d6174203300020002000040202000000003000000020000ffffffff00000000000300000000"
    "0000000073716c697400000100000000000000042d08044c6576656c5f315f4265737454696d65723fb545006c6f6703"
    "002e63010d00000001014000010000000000000000000000ffffffffffffffffff000000ffffffffffffffffffffff65"
    "6c5f325f556e6c6f636b650000000000000000000000000000000000000000ffffffffffffffffffffffffffffffffff"
    "ffffffffff656c5f325f6e6c6f636b650000000000000000000000000000000000000000000000000000000300000000"
    "000000000000000000000000ffffffffffffffff656c5f650000";

/// A 513-byte file the fuzzer found: a record in it claims a length past SQLite's longest string,
/// which SQLite reports as "string or blob too big".
constexpr std::string_view kRecordTooBig =
    "53514c69746520666f726d61742033000200020200402020000000020000000200000000000000000000000100000004"
    "000000000000000000000001000000000000000000000000000000000000000000000000000000000000000000000002"
    "002e63010d00000001018a00018a00000000000000000000000000000000000000000000000000000000000000000000"
    "0000004e554c4c2c200e000000000000004954484f555420524f5749440a0000000d00f60001390100006b016d01a801"
    "c5019301d8010200f6014b01280116000000000000000000000002000000000000000000000000000000000000000000"
    "000000000000000001417661626c65436c69636b73070000000000000000000000000000000000000000000000000141"
    "7661696c61626c65436c69636b730700000001417661696c61626c65436c69636b7307f2f2f2f2f2f2f2f2f2f2f2f2f2"
    "f2f2f2f2f2f2f2666f726d61f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2afafafaf"
    "afafafafafafafafafafafafafaf040d090740b886b6e000004b01280116000000436c69636b73070002000000000000"
    "0000000000000000000000000000000000000000fcffffff417661696c61626c65436c69636b73070000000000000000"
    "0000000000000000000000000000000001417661696c61626c65436c69636b7307";

/// A store with a few saved values, closed again (so its log is folded into the file).
void MakeStoreWithValues(const fs::path& file)
{
    auto store = PreferencesStore::Open(file);
    ASSERT_TRUE(store.Ok()) << store.Message();
    store.Value()->SetInt("AvailableClicks", 7);
    store.Value()->SetFloat("Level_1_BestTime", 41.5f);
    store.Value()->SetString("LastClaimDate", "2026-12-22 09:00:00");
    ASSERT_TRUE(store.Value()->Save().Ok());
}

/// Overwrites `bytes` at `offset` in the header of a store made by MakeStoreWithValues.
void PatchHeader(const fs::path& file, std::size_t offset, std::initializer_list<unsigned char> bytes)
{
    // Creates the store itself, so a case needs no other setup. The original size stays the same,
    // as the bytes are replaced and not inserted.
    MakeStoreWithValues(file);
    std::string contents = ReadBytes(file);
    // SQLite's file header is 100 bytes long; the offsets passed in have to stay within it.
    ASSERT_GE(contents.size(), 100u);
    std::copy(bytes.begin(), bytes.end(), contents.begin() + static_cast<std::ptrdiff_t>(offset));
    WriteBytes(file, contents);
}

/// The "<file>.corrupt-..." main files in the store's directory, without companions.
std::vector<fs::path> MovedAside(const fs::path& file)
{
    // preferences.db.corrupt-yyyyMMddTHHmmssZ, optionally followed by -N.
    auto matches = [](const std::string& n) {
        // After the prefix come 16 characters: eight digits, T at index 8, six digits and Z at
        // index 15.
        const std::string prefix = "preferences.db.corrupt-";
        if (n.rfind(prefix, 0) != 0 || n.size() < prefix.size() + 16) return false;
        std::string stamp = n.substr(prefix.size(), 16);
        for (std::size_t i = 0; i < 16; ++i) {
            bool digit = std::isdigit(static_cast<unsigned char>(stamp[i])) != 0;
            if (i == 8 ? stamp[i] != 'T' : i == 15 ? stamp[i] != 'Z' : !digit) return false;
        }
        std::string rest = n.substr(prefix.size() + 16);
        if (rest.empty()) return true;
        // Accepts a number such as "-2" and refuses "-wal" or "-shm", which keeps companion files
        // out of the result.
        return rest.size() > 1 && rest[0] == '-' && std::all_of(rest.begin() + 1, rest.end(), [](char c) {
                   return std::isdigit(static_cast<unsigned char>(c));
               });
    };
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (matches(entry.path().filename().string())) found.push_back(entry.path());
    // Directory iteration has no set order, so the paths are sorted to give the same list each
    // time.
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(PreferencesFileTest, UnusableFileIsMovedAsideAndReplaced)
{
    // `make` leaves a damaged file at the given path, `companions` names the suffixes that must
    // move along with it, and `reason` is a piece of text the log line has to contain.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::vector<std::string> companions;
        /// What the log line must give as the reason, where it matters.
        const char* reason = nullptr;
    };
    const Case cases[] = {
        {"garbage bytes", [](const fs::path& file) { WriteBytes(file, Garbage('g')); }, {}},
        {"garbage with log files",
         [](const fs::path& file) {
             WriteBytes(file, Garbage('g'));
             WriteBytes(file.string() + "-wal", Garbage('w'));
             WriteBytes(file.string() + "-shm", Garbage('s'));
         },
         {"-wal", "-shm"}},
        {"truncated database",
         [](const fs::path& file) {
             auto store = PreferencesStore::Open(file);
             ASSERT_TRUE(store.Ok());
             // At least 30,000 bytes of values, enough to spread over several pages, so that
             // cutting the file in half removes pages the table needs.
             for (int i = 0; i < 300; ++i) store.Value()->SetString("key" + std::to_string(i), std::string(100, 'x'));
             ASSERT_TRUE(store.Value()->Save().Ok());
             // Closing folds the log into the main file; otherwise the file cut below might not
             // hold the values yet.
             store.Value().reset();
             fs::resize_file(file, fs::file_size(file) / 2);
         },
         {}},
        // Nothing reads free pages when loading, so only the integrity check can notice this.
        {"corrupt free page",
         [](const fs::path& file) {
             auto store = PreferencesStore::Open(file);
             ASSERT_TRUE(store.Ok());
             for (int i = 0; i < 300; ++i) store.Value()->SetString("key" + std::to_string(i), std::string(100, 'x'));
             ASSERT_TRUE(store.Value()->Save().Ok());
             // Deleting after a save leaves the emptied pages in the file as free pages, which is
             // what this case needs.
             store.Value()->DeleteAll();
             ASSERT_TRUE(store.Value()->Save().Ok());
             store.Value().reset();
             std::string bytes = ReadBytes(file);
             // The step through unsigned char keeps bytes of 0x80 and above from becoming negative
             // and spoiling the combined number.
             auto u8 = [&bytes](std::size_t at) {
                 return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]));
             };
             // Header numbers are stored high byte first. Bytes 16 and 17 hold the page size, so
             // 0x10 and 0x00 give 4096; bytes 32 to 35 hold the number of the first page in the
             // free list.
             std::uint32_t pageSize = u8(16) << 8 | u8(17);
             std::uint32_t trunk = u8(32) << 24 | u8(33) << 16 | u8(34) << 8 | u8(35);
             // Zero would mean that there is no free page, and page 1 holds the file header.
             ASSERT_GT(trunk, 1u);
             // Pages are numbered from 1, so with 4096-byte pages page 3 starts at byte 8192. The
             // eight bytes overwritten are the link to the next list page and the count of
             // entries.
             std::fill_n(bytes.begin() + (trunk - 1) * pageSize, 8, '\xff');
             WriteBytes(file, bytes);
         },
         {}},
        {"foreign table", [](const fs::path& file) { ExecRaw(file, "CREATE TABLE prefs(name TEXT, data BLOB)"); }, {}},
        // Closing the rejected file must not fold its log into it.
        {"foreign table with committed log",
         [](const fs::path& file) {
             // The last argument keeps the commits in the log, so the case starts with a -wal file
             // that has to move unchanged.
             ExecRaw(file, "CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs VALUES('volume', x'07')", true);
         },
         {"-wal", "-shm"}},
        {"view", [](const fs::path& file) { ExecRaw(file, "CREATE VIEW prefs AS SELECT 1 AS key"); }, {}},
        // The log line quotes the entry's name, which must not break the line's UTF-8.
        {"schema entry named in bytes that are not UTF-8",
         [](const fs::path& file) {
             // With writable_schema on, SQLite lets a statement write straight into its schema
             // table. The byte ff cannot occur in UTF-8, so the log line is expected to show it as
             // the text \xff.
             ExecRaw(file, "PRAGMA writable_schema = ON; INSERT INTO sqlite_schema VALUES('table', "
                           "CAST(X'53ff70' AS TEXT), CAST(X'53ff70' AS TEXT), 0, 'CREATE TABLE x(')");
         },
         {},
         "(malformed database schema (S\\xffp))"},
        {"record longer than any allocation",
         [](const fs::path& file) { WriteBytes(file, FromHex(kRecordBeyondMemory)); },
         {},
         "(out of memory)"},
        {"record longer than the longest string",
         [](const fs::path& file) { WriteBytes(file, FromHex(kRecordTooBig)); },
         {},
         "(string or blob too big)"},
        // SQLite refuses these with SQLITE_ERROR ("unsupported file format") and SQLITE_READONLY.
        {"schema format 17",
         [](const fs::path& file) {
             // The four bytes at offset 44 are the schema format number, high byte first, so this
             // sets it to 17.
             PatchHeader(file, 44, {0, 0, 0, 17});
         },
         {},
         "(unsupported file format)"},
        {"write version 48",
         [](const fs::path& file) { PatchHeader(file, 18, {48}); },
         {},
         "(a test write failed: attempt to write a readonly database)"},
        // These two pass the quick check, which compares no index with its table and checks no
        // key order: every save that rewrites a stored key fails as "database disk image is
        // malformed", or writes a second row for the key that reads back stale.
        {"keys out of order",
         [](const fs::path& file) {
             // Rows are stored under NOCASE, which puts 'a' before 'B'. The schema text is then
             // rewritten without NOCASE, and plain byte order wants 'B' (66) before 'a' (97), so
             // the stored order is now wrong.
             ExecRaw(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY COLLATE NOCASE NOT NULL, type INTEGER NOT NULL, "
                           "value) WITHOUT ROWID; INSERT INTO prefs VALUES('a', 0, 1), ('B', 0, 2); "
                           "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = 'CREATE TABLE prefs(key TEXT "
                           "PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID' WHERE name = 'prefs'");
         },
         {},
         "(integrity check failed: row not in PRIMARY KEY order for prefs)"},
        {"index that lacks its rows",
         [](const fs::path& file) {
             MakeStoreWithValues(file);
             // Builds the index over `value` and then rewrites its schema text to say `type`, so
             // its entries do not match what the schema promises.
             ExecRaw(file, "CREATE INDEX prefs_by_value ON prefs(value); PRAGMA writable_schema = ON; "
                           "UPDATE sqlite_schema SET sql = 'CREATE INDEX prefs_by_value ON prefs(type)' "
                           "WHERE name = 'prefs_by_value'");
             // A new connection reads the altered schema. The update has to remove the old index
             // entries, does not find them and reports corruption, which proves that the damage
             // took hold.
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, "UPDATE prefs SET type = type", nullptr, nullptr, nullptr), SQLITE_CORRUPT)
                 << "the file is not broken the way this case needs";
             sqlite3_close(db);
         },
         {},
         "missing from index prefs_by_value"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory, so a file moved aside by an earlier one cannot be
        // counted here.
        ScratchDir dir;
        fs::path file = dir.Path() / "preferences.db";
        c.make(file);
        // Read after the damage and before the open, so this is what the moved copy has to equal.
        std::string originalBytes = ReadBytes(file);
        std::vector<std::string> companionBytes;
        for (const std::string& suffix : c.companions) companionBytes.push_back(ReadBytes(file.string() + suffix));

        // Begins after `make`, whose own opens of the store are not part of what is checked.
        LogCapture capture;
        auto store = OpenOrFail(file);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(store->Entries().empty());

        std::vector<fs::path> moved = MovedAside(file);
        ASSERT_EQ(moved.size(), 1u);
        // Compared inside EXPECT_TRUE, so a failure does not print whole binary files.
        EXPECT_TRUE(ReadBytes(moved[0]) == originalBytes) << "the moved file's bytes changed";
        for (std::size_t i = 0; i < c.companions.size(); ++i) {
            std::string copy = moved[0].string() + c.companions[i];
            // SQLite rebuilds the shared-memory index whenever it sees a log; it is derived data,
            // so only the log itself must arrive unchanged.
            if (c.companions[i] == "-shm") {
                EXPECT_TRUE(fs::exists(copy));
            } else {
                EXPECT_TRUE(ReadBytes(copy) == companionBytes[i]) << "the bytes of " << copy << " changed";
            }
        }
        std::vector<LogLine> lines = capture.Lines();
        // One line for the whole event: the reason, the new place and the fresh start belong in
        // the same message.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_NE(lines[0].text.find("Preferences store " + Quoted(file) + " is unusable ("), std::string::npos)
            << lines[0].text;
        EXPECT_NE(lines[0].text.find("moved it to " + Quoted(moved[0]) + " and started from defaults"),
                  std::string::npos)
            << lines[0].text;
        if (c.reason != nullptr) {
            EXPECT_NE(lines[0].text.find(c.reason), std::string::npos) << lines[0].text;
        }

        // The replacement has to be a working store: it takes a save, and a second open finds the
        // value with no further complaint.
        store->SetInt("fresh", 1);
        ASSERT_TRUE(store->Save().Ok());
        store.reset();
        // Forgets the line about the moved file, so the last check covers the second open alone.
        capture.Clear();
        store = OpenOrFail(file);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->Entries(), (std::vector<Entry>{{"fresh", std::int32_t{1}}}));
        EXPECT_TRUE(capture.Lines().empty());
    }
}

TEST_F(PreferencesFileTest, RealShortageOfMemoryFailsTheOpenAndKeepsTheFile)
{
    WriteBytes(File(), FromHex(kRecordBeyondMemory));
    // The limit applies to SQLite in the whole process, so the destructor lifts it (0 means none)
    // even when an assertion leaves the block early. It allows 4096 bytes more than are in use at
    // that moment.
    struct HeapLimit {
        HeapLimit() { sqlite3_hard_heap_limit64(sqlite3_memory_used() + 4096); }
        ~HeapLimit() { sqlite3_hard_heap_limit64(0); }
    };
    {
        HeapLimit limit;
        LogCapture capture;
        auto failed = PreferencesStore::Open(File());
        // The file is one that gives "out of memory" by itself, yet under a real shortage the open
        // has to fail instead of blaming the file.
        ASSERT_FALSE(failed.Ok());
        EXPECT_NE(failed.Message().find("out of memory"), std::string::npos) << failed.Message();
        EXPECT_TRUE(capture.Lines().empty());
    }
    EXPECT_TRUE(MovedAside(File()).empty()) << "a shortage of memory says nothing about the file";

    // With memory to spare, the same "out of memory" is the file's own.
    auto store = OpenOrFail(File());
    // The same bytes as before, now with memory available: the open succeeds and the file is moved
    // aside.
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(MovedAside(File()).size(), 1u);
}

TEST_F(PreferencesFileTest, RepeatedCorruptionNeverOverwritesAnEarlierCopy)
{
    // Done several times within a second, the later copies must take numbered names.
    const char seeds[] = {'a', 'b', 'c'};
    // Each round puts new garbage at the same path, and its store closes at the end of the round,
    // before the next write.
    for (char seed : seeds) {
        WriteBytes(File(), Garbage(seed));
        LogCapture capture;
        auto store = OpenOrFail(File());
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(capture.CountContaining(LogLevel::Error, "is unusable"), 1u);
    }

    std::vector<fs::path> moved = MovedAside(File());
    // One copy per seed; a name used twice would leave fewer.
    ASSERT_EQ(moved.size(), std::size(seeds));
    std::vector<std::string> contents;
    for (const fs::path& copy : moved) contents.push_back(ReadBytes(copy));
    for (char seed : seeds) {
        // Looks for each content once among all the copies, so the test does not depend on which
        // name a copy received.
        EXPECT_EQ(std::count(contents.begin(), contents.end(), Garbage(seed)), 1) << "copies of garbage " << seed;
    }
}

// Environment variables belong to the whole process, so the constructor records the three that
// matter and the destructor puts them back for the tests that follow.
class DataDirectoryTest : public ::testing::Test {
protected:
    static constexpr const char* kVariables[] = {"SPYGLASS_DATA_DIR", "XDG_DATA_HOME", "HOME"};

    DataDirectoryTest()
    {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to an empty string, so that
            // each is restored as it was.
            m_saved.emplace_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~DataDirectoryTest() override
    {
        // Relies on m_saved being filled in the order of kVariables.
        for (std::size_t i = 0; i < std::size(kVariables); ++i) SetVariable(kVariables[i], m_saved[i]);
    }

    // nullopt removes the variable and "" sets it to empty; the cases below need both. The last
    // argument of setenv makes it replace a value already there.
    static void SetVariable(const char* name, const std::optional<std::string>& value)
    {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    std::vector<std::optional<std::string>> m_saved;
};

TEST_F(DataDirectoryTest, EnvironmentPrecedence)
{
    using Var = std::optional<std::string>;
    struct Case {
        const char* name;
        Var spyglass, xdg, home;
        fs::path expected;
    };
    // The override is used as it stands, even when relative, while the other two get a "spyglass"
    // directory added. An empty value counts as unset, and a relative XDG_DATA_HOME is passed over
    // in favour of HOME.
    const Case cases[] = {
        {"override wins", "/games/spy", "/xdg", "/home/ada", "/games/spy"},
        {"relative override kept", "portable", "/xdg", "/home/ada", "portable"},
        {"empty override ignored", "", "/xdg", "/home/ada", "/xdg/spyglass"},
        {"absolute xdg", std::nullopt, "/xdg", "/home/ada", "/xdg/spyglass"},
        {"relative xdg ignored", std::nullopt, "data", "/home/ada", "/home/ada/.local/share/spyglass"},
        {"empty xdg ignored", std::nullopt, "", "/home/ada", "/home/ada/.local/share/spyglass"},
        {"home", std::nullopt, std::nullopt, "/home/ada", "/home/ada/.local/share/spyglass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three are set or removed in each round, so nothing from the previous case or from
        // the caller's environment decides the result.
        SetVariable("SPYGLASS_DATA_DIR", c.spyglass);
        SetVariable("XDG_DATA_HOME", c.xdg);
        SetVariable("HOME", c.home);
        EXPECT_EQ(DefaultDataDirectory(), c.expected);
        // The preferences file follows the chosen directory, so "/xdg/spyglass" gives
        // "/xdg/spyglass/preferences.db".
        EXPECT_EQ(DefaultPreferencesFile(), c.expected / "preferences.db");
    }
}

} // namespace
} // namespace spy
