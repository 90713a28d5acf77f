#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/PreferencesStore.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchDir.h"

namespace spy {
namespace {

namespace fs = std::filesystem;
using spytest::ChildGuard;
using spytest::ScratchDir;
using Value = PreferencesStore::Value;

/// Gives up in a child after printing why; the test runner sees the status.
[[noreturn]] void ChildFails(int status, const std::string& why)
{
    std::fprintf(stderr, "child %d: %s\n", static_cast<int>(getpid()), why.c_str());
    _exit(status);
}

std::string ExitDescription(int status)
{
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

/// The whole integrity check, run on a connection that leaves any log in place.
std::string IntegrityCheck(const fs::path& file)
{
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
            result.clear();
            while (sqlite3_step(statement) == SQLITE_ROW) {
                result += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            }
        } else {
            result = sqlite3_errmsg(db);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

std::vector<fs::path> MovedAsideFiles(const fs::path& dir)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) found.push_back(entry.path());
    }
    return found;
}

TEST(PreferencesStoreProcessTest, ProcessesCreatingOneStoreAtOnceAllSucceed)
{
    // Two processes failed about one run in six when the checks, the switch to a write-ahead log
    // and the table's creation could not wait for one another; eight fail nearly every round.
    constexpr int kRounds = 10;
    constexpr int kProcesses = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ScratchDir dir("spyglass-prefs-race");
        fs::path file = dir.Path() / "preferences.db";
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);

        std::vector<ChildGuard> children(kProcesses);
        for (int i = 0; i < kProcesses; ++i) {
            children[i].pid = fork();
            ASSERT_GE(children[i].pid, 0);
            if (children[i].pid != 0) continue;
            close(gate[1]);
            alarm(30);
            // Everyone waits here until the parent closes its end, then all open at once.
            char ignored;
            while (read(gate[0], &ignored, 1) > 0) {}
            LogCapture capture;
            auto opened = PreferencesStore::Open(file);
            if (!opened) ChildFails(10, opened.Message());
            opened.Value()->SetInt("process" + std::to_string(i), i);
            Result<void> saved = opened.Value()->Save();
            if (!saved) ChildFails(11, saved.Message());
            for (const LogLine& line : capture.Lines()) ChildFails(12, "logged: " + line.text);
            _exit(0);
        }
        close(gate[0]);
        close(gate[1]);

        for (int i = 0; i < kProcesses; ++i) {
            int status = children[i].Reap();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "process " << i << " " << ExitDescription(status) << " (10: open failed, 11: save failed, "
                << "12: something was logged)";
        }
        LogCapture capture;
        auto store = PreferencesStore::Open(file);
        ASSERT_TRUE(store.Ok()) << store.Message();
        std::vector<PreferencesStore::Entry> expected;
        for (int i = 0; i < kProcesses; ++i) expected.push_back({"process" + std::to_string(i), std::int32_t{i}});
        std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
        EXPECT_EQ(store.Value()->Entries(), expected);
        EXPECT_TRUE(capture.Lines().empty());
        EXPECT_TRUE(MovedAsideFiles(dir.Path()).empty());
    }
}

/// What the durability writer's save number `n` changes: a counter, a text in one of 16 slots
/// whose length varies (so pages split and merge), the removal of another slot and a float.
struct WriterSchedule {
    static constexpr std::int64_t kSlots = 16;

    static std::string SlotKey(std::int64_t slot) { return "slot" + std::to_string(slot); }
    static std::string SlotText(std::int64_t n)
    {
        return std::string(static_cast<std::size_t>(n * 37 % 700), static_cast<char>('a' + n % 26)) + std::to_string(n);
    }
    static float Seconds(std::int64_t n) { return static_cast<float>(n % 4096) / 8.0f; }

    static void Apply(PreferencesStore& store, std::int64_t n)
    {
        store.SetInt("counter", static_cast<std::int32_t>(n));
        store.SetString(SlotKey(n % kSlots), SlotText(n));
        store.DeleteKey(SlotKey((n + kSlots / 2) % kSlots));
        store.SetFloat("seconds", Seconds(n));
    }

    /// The largest save number in 1..n that is `residue` modulo kSlots, or 0.
    static std::int64_t LastWith(std::int64_t n, std::int64_t residue)
    {
        if (n < 1) return 0;
        std::int64_t last = n - ((n - residue) % kSlots + kSlots) % kSlots;
        return last >= 1 ? last : 0;
    }

    /// The store's whole contents after saves 1..n, and nothing else.
    static std::map<std::string, Value> After(std::int64_t n)
    {
        std::map<std::string, Value> state;
        if (n == 0) return state;
        state["counter"] = static_cast<std::int32_t>(n);
        state["seconds"] = Seconds(n);
        for (std::int64_t slot = 0; slot < kSlots; ++slot) {
            std::int64_t set = LastWith(n, slot);
            std::int64_t removed = LastWith(n, (slot + kSlots / 2) % kSlots);
            if (set > removed) state[SlotKey(slot)] = SlotText(set);
        }
        return state;
    }
};

/// Runs in the forked child: saves on and on, reporting each acknowledged save number on `acks`.
[[noreturn]] void RunWriter(const fs::path& file, int acks)
{
    alarm(60);
    auto opened = PreferencesStore::Open(file);
    if (!opened) ChildFails(10, opened.Message());
    PreferencesStore& store = *opened.Value();
    for (std::int64_t n = store.GetInt("counter") + 1;; ++n) {
        WriterSchedule::Apply(store, n);
        Result<void> saved = store.Save();
        if (!saved) ChildFails(11, saved.Message());
        if (write(acks, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ChildFails(12, "cannot report a save");
    }
}

int KillCount()
{
    // The default keeps CI fast; a soak sets SPYGLASS_DURABILITY_KILLS (docs/fuzzing.md).
    const char* text = std::getenv("SPYGLASS_DURABILITY_KILLS");
    if (text == nullptr || *text == '\0') return 300;
    char* end = nullptr;
    long count = std::strtol(text, &end, 10);
    return *end == '\0' && count > 0 && count <= 10'000'000 ? static_cast<int>(count) : 300;
}

TEST(PreferencesStoreProcessTest, EveryAcknowledgedSaveSurvivesSigkillAtRandomMoments)
{
    const int kills = KillCount();
    ScratchDir dir("spyglass-prefs-kill");
    fs::path file = dir.Path() / "preferences.db";
    std::mt19937 random(20261224);
    // Half the kills land within the first two milliseconds, in the open (and, the first time,
    // the creation); most others spread over a run of many saves, and every tenth over one long
    // enough for several checkpoints of the log into the file.
    std::uniform_int_distribution<int> early(0, 2000), late(0, 25000), lengthy(0, 150000);

    std::int64_t stored = 0;
    std::int64_t acknowledged = 0;
    std::int64_t inFlightCommitted = 0;
    for (int round = 0; round < kills; ++round) {
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        ChildGuard child;
        child.pid = fork();
        ASSERT_GE(child.pid, 0);
        if (child.pid == 0) {
            close(channel[0]);
            RunWriter(file, channel[1]);
        }
        close(channel[1]);

        int delayMicroseconds = round % 10 == 9 ? lengthy(random) : round % 2 == 0 ? early(random) : late(random);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(delayMicroseconds);
        std::int64_t lastAck = stored;
        std::string pending;
        // False once the writer's end is closed, which after the kill means every report is in.
        auto readAcks = [&]() {
            char buffer[4096];
            ssize_t got = read(channel[0], buffer, sizeof buffer);
            if (got <= 0) return false;
            pending.append(buffer, static_cast<std::size_t>(got));
            std::size_t whole = pending.size() / sizeof(std::int64_t) * sizeof(std::int64_t);
            for (std::size_t at = 0; at < whole; at += sizeof(std::int64_t)) {
                std::memcpy(&lastAck, pending.data() + at, sizeof lastAck);
            }
            pending.erase(0, whole);
            return true;
        };
        for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
            pollfd wait{channel[0], POLLIN, 0};
            if (poll(&wait, 1, static_cast<int>(left.count() / 1000)) > 0 && !readAcks()) break;
        }
        kill(child.pid, SIGKILL);
        int status = child.Reap();
        while (readAcks()) {}
        close(channel[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended on its own before kill " << round << ": " << ExitDescription(status);
        ASSERT_TRUE(pending.empty()) << "a torn report";

        // A writer killed before it made the file leaves nothing to check.
        if (fs::exists(file)) {
            ASSERT_EQ(IntegrityCheck(file), "ok") << "after kill " << round;
        }
        LogCapture capture;
        auto store = PreferencesStore::Open(file);
        ASSERT_TRUE(store.Ok()) << store.Message();
        std::int64_t now = store.Value()->GetInt("counter");
        // The save in flight at the kill may or may not have committed; nothing before it may go.
        ASSERT_GE(now, lastAck) << "acknowledged saves lost at kill " << round;
        ASSERT_LE(now, lastAck + 1) << "kill " << round;
        std::map<std::string, Value> entries;
        for (const auto& entry : store.Value()->Entries()) entries[entry.key] = entry.value;
        ASSERT_TRUE(entries == WriterSchedule::After(now)) << "the store is not the state after save " << now;
        ASSERT_TRUE(capture.Lines().empty()) << capture.Lines()[0].text;
        ASSERT_TRUE(MovedAsideFiles(dir.Path()).empty());

        acknowledged += lastAck - stored;
        inFlightCommitted += now - lastAck;
        stored = now;
    }
    RecordProperty("kills", kills);
    RecordProperty("acknowledged_saves", static_cast<int>(acknowledged));
    std::printf("[ durability ] %d kills, %lld acknowledged saves, 0 lost, %lld unacknowledged saves found "
                "committed\n",
                kills, static_cast<long long>(acknowledged), static_cast<long long>(inFlightCommitted));
}

/// A count from the environment for a longer run than the suite's, or `fallback`.
int CountFromEnvironment(const char* name, int fallback, int most)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    long count = std::strtol(text, &end, 10);
    return *end == '\0' && count > 0 && count <= most ? static_cast<int>(count) : fallback;
}

TEST(PreferencesStoreProcessTest, WritersSavingAsFastAsTheyCanLoseNoSaveToABusyStore)
{
    // 13 of 200 such writers once saw "database is locked" and lost the save. Each writer here
    // saves its own key on and on; a save that still failed would be reported, and the store
    // must end holding every writer's last acknowledged value, never one it was not told of.
    const int writers = CountFromEnvironment("SPYGLASS_CONTENTION_WRITERS", 12, 1000);
    const int milliseconds = CountFromEnvironment("SPYGLASS_CONTENTION_MS", 600, 600'000);
    ScratchDir dir("spyglass-prefs-contention");
    const fs::path file = dir.Path() / "preferences.db";
    ASSERT_TRUE(PreferencesStore::Open(file).Ok());
    int gate[2], results[2];
    ASSERT_EQ(pipe(gate), 0);
    ASSERT_EQ(pipe(results), 0);
    struct Report {
        std::int32_t writer, saves, failures, lastAck;
    };
    std::vector<ChildGuard> children(static_cast<std::size_t>(writers));
    for (int i = 0; i < writers; ++i) {
        children[static_cast<std::size_t>(i)].pid = fork();
        ASSERT_GE(children[static_cast<std::size_t>(i)].pid, 0);
        if (children[static_cast<std::size_t>(i)].pid != 0) continue;
        close(gate[1]);
        close(results[0]);
        alarm(120);
        char ignored;
        while (read(gate[0], &ignored, 1) > 0) {}
        LogCapture quiet;
        auto opened = PreferencesStore::Open(file);
        if (!opened) ChildFails(10, opened.Message());
        Report report{i, 0, 0, 0};
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (std::int32_t n = 1; std::chrono::steady_clock::now() < end; ++n) {
            opened.Value()->SetInt("writer" + std::to_string(i), n);
            if (opened.Value()->Save()) {
                ++report.saves;
                report.lastAck = n;
            } else {
                ++report.failures;
            }
        }
        if (write(results[1], &report, sizeof report) != static_cast<ssize_t>(sizeof report)) ChildFails(12, "report");
        _exit(0);
    }
    close(gate[0]);
    close(results[1]);
    close(gate[1]);

    std::vector<Report> reports;
    Report report{};
    while (read(results[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report)) reports.push_back(report);
    close(results[0]);
    for (ChildGuard& child : children) {
        int status = child.Reap();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ExitDescription(status);
    }
    ASSERT_EQ(reports.size(), static_cast<std::size_t>(writers));
    auto store = PreferencesStore::Open(file);
    ASSERT_TRUE(store.Ok()) << store.Message();
    long saves = 0, failures = 0;
    for (const Report& r : reports) {
        saves += r.saves;
        failures += r.failures;
        EXPECT_EQ(r.failures, 0) << "writer " << r.writer;
        EXPECT_EQ(store.Value()->GetInt("writer" + std::to_string(r.writer), -1), r.lastAck) << "writer " << r.writer;
    }
    EXPECT_EQ(IntegrityCheck(file), "ok");
    std::printf("[ contention ] %d writers for %d ms: %ld saves, %ld failures\n", writers, milliseconds, saves,
                failures);
}

} // namespace
} // namespace spy
