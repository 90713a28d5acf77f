/*
 * Measures what it costs to save one changed setting and to open an existing preferences store,
 * with direct SQLite calls as a yardstick. Each benchmark works in its own BenchDir, declared
 * before the store or database that uses it, so the files are closed before the directory is
 * removed. Each benchmark is repeated five times and reports only aggregates such as mean and
 * median, which evens out the noise of disk access.
 */
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/services/PreferencesStore.h"

namespace {

namespace fs = std::filesystem;

/// A fresh directory under the system temp directory, removed with its files afterwards.
class BenchDir {
public:
    BenchDir()
    {
        // The process id separates runs going on at the same time, and the counter separates
        // directories within one process: process 4321 gets names ending in 4321-0, 4321-1 and so
        // on.
        static std::atomic<int> counter{0};
        m_path = fs::temp_directory_path() /
                 ("spyglass-prefs-bench-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so a directory of the same name may be left from a run that was
        // cut short.
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~BenchDir()
    {
        // The overload with an error code does not throw on a file system error; an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    // A copy would delete the same directory a second time, possibly while the other object still
    // uses it.
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

/// The cost of changing one setting and saving it, as the options screen does on every change.
void BM_PreferencesSetIntAndSave(benchmark::State& state)
{
    BenchDir dir;
    auto opened = spy::PreferencesStore::Open(dir.Path() / "preferences.db");
    if (!opened.Ok()) {
        state.SkipWithError(opened.Message().c_str());
        return;
    }
    // The reference points into opened, which must stay alive for the whole loop.
    spy::PreferencesStore& store = *opened.Value();
    std::int32_t value = 0;
    for (auto _ : state) {
        // A new value each time, or Save() would rightly find nothing to write.
        store.SetInt("volume", ++value);
        if (!store.Save().Ok()) {
            // SkipWithError does not leave the loop by itself, so the break is needed.
            state.SkipWithError("Save() failed");
            break;
        }
    }
}
BENCHMARK(BM_PreferencesSetIntAndSave)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

/// The cost of opening a store of 50 settings at start-up: the integrity check, the rolled-back
/// test write and the load. Not a hot path; measured so the checks stay cheap.
void BM_PreferencesOpen(benchmark::State& state)
{
    BenchDir dir;
    // This block closes the store before timing starts, so the loop opens a saved file that no
    // other handle holds.
    fs::path file = dir.Path() / "preferences.db";
    {
        auto opened = spy::PreferencesStore::Open(file);
        if (!opened.Ok()) {
            state.SkipWithError(opened.Message().c_str());
            return;
        }
        // The values cycle from 0 to 3, so Level_7_Stars, read back below, holds 7 % 4 = 3.
        for (int i = 0; i < 50; ++i) opened.Value()->SetInt("Level_" + std::to_string(i) + "_Stars", i % 4);
        if (!opened.Value()->Save().Ok()) {
            state.SkipWithError("Save() failed");
            return;
        }
    }
    for (auto _ : state) {
        // The store is destroyed at the end of each pass, so the time includes closing it.
        auto opened = spy::PreferencesStore::Open(file);
        if (!opened.Ok()) {
            state.SkipWithError(opened.Message().c_str());
            break;
        }
        // Uses the loaded data and keeps the compiler from dropping the read.
        benchmark::DoNotOptimize(opened.Value()->GetInt("Level_7_Stars"));
    }
}
BENCHMARK(BM_PreferencesOpen)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

/// The floor for BM_PreferencesSetIntAndSave: the same file setup and transaction done directly.
void BM_RawSqliteUpsertCommit(benchmark::State& state)
{
    BenchDir dir;
    std::string file = (dir.Path() / "raw.db").string();
    sqlite3* db = nullptr;
    // With WAL and synchronous set to NORMAL, SQLite does not sync the log on every commit, so the
    // loop mostly measures the transaction and not the disk. NOMUTEX is enough because a single
    // thread uses the connection.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. The message is read from it
        // first, and it still has to be closed.
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* commit = nullptr;
    // The statements are compiled once, outside the loop, and the table has to exist before the
    // upsert can be compiled.
    sqlite3_prepare_v3(db, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &begin, nullptr);
    sqlite3_prepare_v3(db,
                       "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    sqlite3_prepare_v3(db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit, nullptr);
    // There is no return here, so the statements that were prepared still reach the clean-up
    // below. Finalizing a null statement does nothing.
    if (begin == nullptr || upsert == nullptr || commit == nullptr) state.SkipWithError(sqlite3_errmsg(db));

    int value = 0;
    if (!state.error_occurred()) {
        for (auto _ : state) {
            sqlite3_step(begin);
            sqlite3_reset(begin);
            // SQLITE_STATIC tells SQLite not to copy the text, which is fine for a literal.
            // Binding requires a statement that has been reset, as is done after each step.
            sqlite3_bind_text(upsert, 1, "volume", -1, SQLITE_STATIC);
            sqlite3_bind_int(upsert, 2, 0);
            // The first pass inserts the row with 1; later passes hit the conflict on the key and
            // update it to 2, 3 and so on, so the table never grows beyond one row.
            sqlite3_bind_int(upsert, 3, ++value);
            // The result is kept because the statement is reset before it is checked.
            int rc = sqlite3_step(upsert);
            sqlite3_reset(upsert);
            if (rc != SQLITE_DONE || sqlite3_step(commit) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(db));
                break;
            }
            sqlite3_reset(commit);
        }
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so they
    // go first.
    sqlite3_finalize(begin);
    sqlite3_finalize(upsert);
    sqlite3_finalize(commit);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteUpsertCommit)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
