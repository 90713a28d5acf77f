#include "engine/services/PreferencesStore.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/services/OutputFile.h"
#include "engine/services/detail/SpaceLimitedVfs.h"

namespace spy {

namespace {

/// The numbers in the `type` column; they are on users' disks, so never renumber them.
enum class StoredType : int { Int = 0, Float = 1, String = 2 };

// Opening may have to wait for another process that is creating, checking or switching the same
// file at that moment (several milliseconds with syncs); a save for another one's saves, which
// under heavy contention queue up for far longer than a single save takes. A save that waits
// that long stalls its frame, which is better than losing it.
constexpr int kOpenBusyTimeoutMs = 2000;
constexpr int kSaveBusyTimeoutMs = 2000;
constexpr int kMaxAsideAttempts = 1000;

// One transaction, and a no-op when another process created the table since this one looked.
constexpr const char* kCreateTable = "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                                     "type INTEGER NOT NULL, value) WITHOUT ROWID; COMMIT";
// Every row rewritten as it is: each index on the table is updated, as a save would update it.
constexpr const char* kRewriteAll = "UPDATE prefs SET type = type, value = value";
// Never committed, so it can share no name with a stored key; only its shape matters.
constexpr const char* kProbeKey = "spyglass.write-check";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
constexpr const char* kUpsert = "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

std::string Quoted(const std::filesystem::path& file) { return "\"" + file.string() + "\""; }

/// SQLite messages (an integrity report in particular) may span lines, and quote names from a
/// damaged file in any bytes; a log entry is one line of UTF-8.
std::string OneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return EscapeInvalidUtf8(text);
}

std::string UtcStamp()
{
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix)
{
    return std::filesystem::path(file.string() + suffix);
}

bool SameValue(const PreferencesStore::Value& a, const PreferencesStore::Value& b)
{
    if (a.index() != b.index()) return false;
    // Bitwise, so that storing -0.0 over 0.0 counts as a change.
    if (const float* fa = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

/// Whether SQLite can still build a small database in memory, holding a 64 KiB value.
bool SqliteCanAllocate()
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(zeroblob(65536))", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

/// Whether an SQLite failure while opening a writable connection means the file itself cannot
/// serve as a store (so it is moved aside) rather than a passing condition such as a lock held by
/// another process or a full disk.
bool MeansBadFile(int extendedCode)
{
    switch (extendedCode & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_CANTOPEN: return true;
    // The statements run here are fixed and valid, so a plain SQL error comes from what the file
    // holds: a schema format newer than this SQLite, a table without the columns the store needs,
    // a trigger that cannot run.
    case SQLITE_ERROR: return true;
    // The connection was checked to be writable, so the plain code can only come from the file's
    // header (a write version this SQLite does not know); the extended ones are about the
    // directory or the lock files.
    case SQLITE_READONLY: return extendedCode == SQLITE_READONLY;
    case SQLITE_IOERR: return extendedCode == SQLITE_IOERR_READ || extendedCode == SQLITE_IOERR_SHORT_READ;
    // A damaged record can claim a length past the longest string SQLite allows, or one no
    // allocation can meet, which SQLite also reports as out of memory; that is the file's fault
    // only if memory is otherwise to be had. Nothing run at open makes long values itself.
    case SQLITE_TOOBIG: return true;
    case SQLITE_NOMEM: return SqliteCanAllocate();
    default: return false;
    }
}

/// Whether the disk of `file` has no room left for data or for another file's entry.
bool DiskHasNoRoom(const std::string& file)
{
    if (SimulatedDiskSpace::Exhausted()) return true;
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    struct statvfs disk {};
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &disk) != 0) return false;
    // A few pages left is no room: a journal or a log needs more than that.
    const bool noBlocks = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize < 64u * 1024u;
    const bool noEntries = disk.f_files > 0 && disk.f_favail == 0;
    return noBlocks || noEntries;
}

/// Whether a failure came from a disk without room: the file is fine, writing it is not. SQLite
/// reports some of them as "unable to open" or an I/O error (no room for a journal's entry, or for
/// the log's index), and its system error is not always the one that caused them, so the disk
/// itself is asked.
bool MeansNoSpace(sqlite3* db, int extendedCode, const std::string& file)
{
    if ((extendedCode & 0xff) == SQLITE_FULL) return true;
    const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (error == ENOSPC || error == EDQUOT) return true;
    const int primary = extendedCode & 0xff;
    return (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) && DiskHasNoRoom(file);
}

/// Waits for another process's lock in short, even steps for up to two seconds. SQLite's own
/// waits grow to 100 ms each, so under heavy contention a waiter asleep misses every release to
/// those that keep asking, and gives up while others save thousands of times.
int WaitBriefly(void*, int attempt)
{
    // One wait at a time per thread: each begins with attempt 0.
    thread_local std::chrono::steady_clock::time_point start;
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0) start = now;
    if (now - start >= std::chrono::milliseconds(kSaveBusyTimeoutMs)) return 0;
    sqlite3_sleep(attempt < 10 ? 0 : 1);
    return 1;
}

struct OpenFailure {
    std::string reason;
    bool badFile = false;
    bool noSpace = false;
};

} // namespace

struct detail::PreferencesStatements {
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    ~PreferencesStatements()
    {
        for (sqlite3_stmt* statement : {begin, commit, rollback, upsert, remove, removeAll}) {
            sqlite3_finalize(statement);
        }
    }

    /// SQLITE_OK, or the first failure's code; statements already prepared are left to the destructor.
    int Prepare(sqlite3* db)
    {
        const std::pair<sqlite3_stmt**, const char*> all[] = {
            {&begin, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
            {&upsert, kUpsert},
            {&remove, "DELETE FROM prefs WHERE key = ?1"},
            {&removeAll, "DELETE FROM prefs"},
        };
        for (auto [slot, sql] : all) {
            int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }
};

namespace {

/// An open, checked database with its statements and rows, ready to become a store.
struct Connection {
    sqlite3* db = nullptr;
    std::unique_ptr<detail::PreferencesStatements> statements;
    std::map<std::string, PreferencesStore::Value, std::less<>> values;
};

/// Runs one statement that returns at most one row and gives its first column as text.
std::optional<std::string> QueryText(sqlite3* db, const char* sql, int& rc)
{
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return std::nullopt;
    std::optional<std::string> text;
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const unsigned char* value = sqlite3_column_text(statement, 0);
        text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return text;
}

/// Reads every row; rows that do not fit their declared type are counted, not loaded.
int LoadValues(sqlite3* db, std::map<std::string, PreferencesStore::Value, std::less<>>& values, int& skipped)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        std::size_t keySize = static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
        std::string key(keyText != nullptr ? keyText : "", keySize);
        int storage = sqlite3_column_type(statement, 2);
        switch (static_cast<StoredType>(sqlite3_column_int(statement, 1))) {
        case StoredType::Int: {
            sqlite3_int64 number = sqlite3_column_int64(statement, 2);
            if (storage == SQLITE_INTEGER && number >= std::numeric_limits<std::int32_t>::min() &&
                number <= std::numeric_limits<std::int32_t>::max()) {
                values.emplace(std::move(key), static_cast<std::int32_t>(number));
                continue;
            }
            break;
        }
        case StoredType::Float:
            // An integer here is a hand edit of the file; it still means the number.
            if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
                double number = sqlite3_column_double(statement, 2);
                // Only a hand edit stores a double beyond the float range; converting it as it
                // is would be undefined, so it reads as the infinity it rounds to.
                constexpr double kLargest = std::numeric_limits<float>::max();
                float real = number > kLargest    ? std::numeric_limits<float>::infinity()
                             : number < -kLargest ? -std::numeric_limits<float>::infinity()
                                                  : static_cast<float>(number);
                values.emplace(std::move(key), real);
                continue;
            }
            break;
        case StoredType::String:
            if (storage == SQLITE_TEXT || storage == SQLITE_BLOB) {
                const char* text = static_cast<const char*>(sqlite3_column_blob(statement, 2));
                std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 2));
                values.emplace(std::move(key), std::string(text != nullptr ? text : "", size));
                continue;
            }
            break;
        }
        ++skipped;
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

/// The first failure of a write check: its code and message, or SQLITE_OK.
struct WriteCheck {
    int rc = SQLITE_OK;
    std::string message;
    bool noSpace = false;
};

/// Rewrites every row, adds and removes one key, and rolls it all back. A file can pass the
/// integrity check and still fail every save (a header whose write version this SQLite does not
/// know); this finds it while it can still be moved aside, before a session keeps nothing.
WriteCheck CheckWrites(sqlite3* db, detail::PreferencesStatements& s, const std::string& name)
{
    WriteCheck check;
    auto note = [&check, db, &name](int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW && check.rc == SQLITE_OK) {
            check.rc = rc;
            check.message = sqlite3_errmsg(db);
            check.noSpace = MeansNoSpace(db, sqlite3_extended_errcode(db), name);
        }
        return check.rc == SQLITE_OK;
    };
    auto run = [&note](sqlite3_stmt* statement) {
        bool ok = note(sqlite3_step(statement));
        sqlite3_reset(statement);
        return ok;
    };

    if (!run(s.begin)) return check;
    if (note(sqlite3_exec(db, kRewriteAll, nullptr, nullptr, nullptr))) {
        sqlite3_bind_text(s.upsert, 1, kProbeKey, -1, SQLITE_STATIC);
        sqlite3_bind_int(s.upsert, 2, static_cast<int>(StoredType::String));
        sqlite3_bind_text(s.upsert, 3, kProbeKey, -1, SQLITE_STATIC);
        sqlite3_bind_text(s.remove, 1, kProbeKey, -1, SQLITE_STATIC);
        if (run(s.upsert)) run(s.remove);
    }
    // A failed statement may already have ended the transaction.
    if (sqlite3_get_autocommit(db) == 0) {
        sqlite3_step(s.rollback);
        sqlite3_reset(s.rollback);
    }
    return check;
}

#ifndef __EMSCRIPTEN__
/// Sets the journal mode to a write-ahead log and gives the mode now in force. The switch needs
/// the file to itself while it already holds a read lock, so SQLite cannot wait for it as it
/// waits for other locks: when several processes open a new store at once, all but one are told
/// at once that the file is busy. They retry here until the open's time-out.
std::optional<std::string> SwitchToWriteAheadLog(sqlite3* db, int& rc)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenBusyTimeoutMs);
    int delayMs = 1;
    for (;;) {
        std::optional<std::string> mode = QueryText(db, "PRAGMA journal_mode=WAL", rc);
        if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) return mode;
        sqlite3_sleep(delayMs);
        delayMs = std::min(delayMs * 2, 20);
    }
}
#endif

/// Opens and checks `name`; on failure the database is closed again without writing to it.
std::variant<Connection, OpenFailure> Connect(const std::string& name, bool inMemory)
{
    Connection connection;
    auto fail = [&connection](std::string reason, bool badFile,
                              bool noSpace = false) -> std::variant<Connection, OpenFailure> {
        connection.statements.reset();
        if (connection.db != nullptr) {
            // Closing would otherwise checkpoint the log into the main file, changing the very
            // bytes that are about to be kept for inspection.
            sqlite3_db_config(connection.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_close_v2(connection.db);
            connection.db = nullptr;
        }
        return OpenFailure{OneLine(std::move(reason)), badFile && !noSpace, noSpace};
    };
    // A disk without room can make any step fail, even with "unable to open" (no room for the
    // journal's name): that says nothing about the file.
    auto failWithDb = [&](int rc) {
        return fail(sqlite3_errmsg(connection.db), MeansBadFile(rc), MeansNoSpace(connection.db, rc, name));
    };

    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (inMemory) flags |= SQLITE_OPEN_MEMORY;
    int rc = sqlite3_open_v2(name.c_str(), &connection.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = connection.db != nullptr ? sqlite3_errmsg(connection.db) : sqlite3_errstr(rc);
        return fail(std::move(reason), MeansBadFile(rc), MeansNoSpace(connection.db, rc, name));
    }
    if (sqlite3_db_readonly(connection.db, "main") == 1) return fail("the file is read-only", false);
    sqlite3_busy_timeout(connection.db, kOpenBusyTimeoutMs);

    // Everything up to the journal switch leaves the file's bytes as they were (the write check
    // is rolled back), so a file found bad is kept as it was. The full integrity check, not the
    // quick one: keys out of order and an index that lacks rows pass the quick check, and then
    // saves fail, or write a second row for a key that reads back stale.
    std::optional<std::string> check = QueryText(connection.db, "PRAGMA integrity_check(1)", rc);
    if (rc != SQLITE_OK) return failWithDb(rc);
    if (check != "ok") return fail("integrity check failed: " + check.value_or("no result"), true);

    std::optional<std::string> existing =
        QueryText(connection.db, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE", rc);
    if (rc != SQLITE_OK) return failWithDb(rc);
    if (existing.has_value() && *existing != "table") {
        return fail("unusable schema: \"prefs\" is a " + *existing + ", not a table", true);
    }
    connection.statements = std::make_unique<detail::PreferencesStatements>();
    if (existing.has_value()) {
        rc = connection.statements->Prepare(connection.db);
        // A plain SQL error here means the table lacks the columns or key the statements need.
        if ((rc & 0xff) == SQLITE_ERROR) {
            return fail(std::string("unusable schema: ") + sqlite3_errmsg(connection.db), true);
        }
        if (rc != SQLITE_OK) return failWithDb(rc);
        // A lock held elsewhere or a full disk says nothing about the file; saves report those.
        WriteCheck written = CheckWrites(connection.db, *connection.statements, name);
        if (written.noSpace) return fail("a test write failed: " + written.message, false, true);
        if (MeansBadFile(written.rc)) return fail("a test write failed: " + written.message, true);
    }

#ifdef __EMSCRIPTEN__
    // The browser's file system has no shared memory for a write-ahead log, and its files reach
    // IndexedDB whole, when the platform syncs after a save: a rollback journal, written in full.
    if (!inMemory) {
        rc = sqlite3_exec(connection.db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr,
                          nullptr);
        if (rc != SQLITE_OK) return failWithDb(rc);
    }
#else
    if (!inMemory) {
        std::optional<std::string> mode = SwitchToWriteAheadLog(connection.db, rc);
        if (rc != SQLITE_OK) return failWithDb(rc);
        if (mode != "wal") {
            Log::Warning("Preferences store " + Quoted(name) + " cannot use a write-ahead log (journal mode is \"" +
                         mode.value_or("") + "\"); saves will be slower");
        }
        // With the log, NORMAL syncs only at checkpoints: a killed process loses nothing that was
        // committed, a power loss may lose the last commits but never corrupts the file.
        rc = sqlite3_exec(connection.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failWithDb(rc);
    }
#endif

    if (!existing.has_value()) {
        rc = sqlite3_exec(connection.db, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failWithDb(rc);
        rc = connection.statements->Prepare(connection.db);
        if (rc != SQLITE_OK) return failWithDb(rc);
    }

    int skipped = 0;
    rc = LoadValues(connection.db, connection.values, skipped);
    if (rc != SQLITE_OK) return failWithDb(rc);
    if (skipped > 0) {
        Log::Warning("Preferences store " + Quoted(name) + " has " + std::to_string(skipped) +
                     " entries with an unknown type or a value that does not fit it; ignoring them");
    }
    sqlite3_busy_handler(connection.db, &WaitBriefly, nullptr);
    return connection;
}

/// Renames `file` and its -wal/-shm companions to a free "<file>.corrupt-<stamp>[-N]" name.
Result<std::filesystem::path> MoveAside(const std::filesystem::path& file)
{
    std::string base = file.string() + ".corrupt-" + UtcStamp();
    std::filesystem::path target;
    std::error_code ec;
    for (int attempt = 1; attempt <= kMaxAsideAttempts && target.empty(); ++attempt) {
        std::filesystem::path candidate(attempt == 1 ? base : base + "-" + std::to_string(attempt));
        bool taken = std::filesystem::exists(std::filesystem::symlink_status(candidate, ec)) ||
                     std::filesystem::exists(std::filesystem::symlink_status(WithSuffix(candidate, "-wal"), ec)) ||
                     std::filesystem::exists(std::filesystem::symlink_status(WithSuffix(candidate, "-shm"), ec));
        if (!taken) target = candidate;
    }
    if (target.empty()) {
        return MakeError("No free name to move the unusable preferences store " + Quoted(file) + " aside");
    }

    std::filesystem::rename(file, target, ec);
    if (ec) {
        return MakeError("Could not move the unusable preferences store " + Quoted(file) + " aside: " + ec.message());
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path companion = WithSuffix(file, suffix);
        if (!std::filesystem::exists(std::filesystem::symlink_status(companion, ec))) continue;
        // A log left behind would be replayed into (or deleted by) the new store, so a companion
        // that cannot follow the file stops the whole open.
        std::filesystem::rename(companion, WithSuffix(target, suffix), ec);
        if (ec) {
            return MakeError("Moved the unusable preferences store " + Quoted(file) + " to " + Quoted(target) +
                             " but could not move " + Quoted(companion) + ": " + ec.message());
        }
    }
    return target;
}

/// The rows of a store on a disk without room, read without writing a byte: the exclusive locking
/// mode keeps the log's index in memory instead of its -shm file, which the disk has no room
/// for. None when even that fails.
std::optional<std::map<std::string, PreferencesStore::Value, std::less<>>> ReadWithoutWriting(const std::string& name)
{
    sqlite3* db = nullptr;
    std::optional<std::map<std::string, PreferencesStore::Value, std::less<>>> values;
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        // Closing must not fold the log into the file: that would write.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
        int rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        std::optional<std::string> table;
        if (rc == SQLITE_OK)
            table = QueryText(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE", rc);
        values.emplace();
        int skipped = 0;
        if (rc != SQLITE_OK || (table && LoadValues(db, *values, skipped) != SQLITE_OK)) values.reset();
    }
    sqlite3_close_v2(db);
    return values;
}

} // namespace

PreferencesStore::PreferencesStore(std::filesystem::path file, sqlite3* db, std::unique_ptr<Statements> statements,
                                   std::map<std::string, Value, std::less<>> values)
    : m_file(std::move(file)), m_db(db), m_statements(std::move(statements)), m_values(std::move(values))
{}

PreferencesStore::~PreferencesStore()
{
    m_statements.reset();
    if (m_db != nullptr) sqlite3_close_v2(m_db);
}

Result<std::unique_ptr<PreferencesStore>> PreferencesStore::Open(const std::filesystem::path& file)
{
    detail::UseSpaceLimitedVfs();
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        return MakeError("Could not open preferences store " + Quoted(file) + ": it is a directory");
    }
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            return MakeError("Could not create the directory " + Quoted(file.parent_path()) +
                             " for preferences store " + Quoted(file) + ": " + ec.message());
        }
    }

    auto connected = Connect(file.string(), false);
    if (auto* failure = std::get_if<OpenFailure>(&connected); failure && failure->noSpace) {
        // The player's progress is still there to read: play goes on with it in memory, and the
        // first save after the disk has room again connects and writes what changed.
        auto values = ReadWithoutWriting(file.string());
        if (!values) return MakeError("Could not open preferences store " + Quoted(file) + ": " + failure->reason);
        std::unique_ptr<PreferencesStore> store(new PreferencesStore(file, nullptr, nullptr, std::move(*values)));
        store->m_saveProblemTold = true;
        Log::Error(store->CannotSaveLine(Quoted(file) + " is on a disk without room (" + failure->reason + ")"));
        return store;
    }
    if (auto* failure = std::get_if<OpenFailure>(&connected)) {
        bool present = std::filesystem::exists(file, ec);
        if (!failure->badFile || !present) {
            return MakeError("Could not open preferences store " + Quoted(file) + ": " + failure->reason);
        }
        Result<std::filesystem::path> moved = MoveAside(file);
        if (!moved) return moved.GetError();
        Log::Error("Preferences store " + Quoted(file) + " is unusable (" + failure->reason + "); moved it to " +
                   Quoted(moved.Value()) + " and started from defaults");

        connected = Connect(file.string(), false);
        if (auto* again = std::get_if<OpenFailure>(&connected)) {
            return MakeError("Could not create a new preferences store " + Quoted(file) + ": " + again->reason);
        }
    }
    Connection& connection = std::get<Connection>(connected);
    return std::unique_ptr<PreferencesStore>(
        new PreferencesStore(file, connection.db, std::move(connection.statements), std::move(connection.values)));
}

std::unique_ptr<PreferencesStore> PreferencesStore::OpenInMemory()
{
    detail::UseSpaceLimitedVfs();
    auto connected = Connect(":memory:", true);
    if (auto* failure = std::get_if<OpenFailure>(&connected)) {
        // Only memory exhaustion gets here; settings still work for this run, saves report it.
        Log::Error("Could not create an in-memory preferences database: " + failure->reason);
        return std::unique_ptr<PreferencesStore>(new PreferencesStore({}, nullptr, nullptr, {}));
    }
    Connection& connection = std::get<Connection>(connected);
    return std::unique_ptr<PreferencesStore>(
        new PreferencesStore({}, connection.db, std::move(connection.statements), std::move(connection.values)));
}

std::int32_t PreferencesStore::GetInt(std::string_view key, std::int32_t defaultValue) const
{
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const std::int32_t* value = std::get_if<std::int32_t>(&it->second);
    return value != nullptr ? *value : defaultValue;
}

float PreferencesStore::GetFloat(std::string_view key, float defaultValue) const
{
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const float* value = std::get_if<float>(&it->second);
    return value != nullptr ? *value : defaultValue;
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::string(defaultValue);
    const std::string* value = std::get_if<std::string>(&it->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

bool PreferencesStore::HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

void PreferencesStore::SetInt(std::string_view key, std::int32_t value) { Put(key, value); }

void PreferencesStore::SetFloat(std::string_view key, float value)
{
    if (std::isnan(value)) {
        // SQLite stores a NaN as NULL, so it could not come back as the float it was.
        Log::Warning("Preferences: SetFloat(\"" + std::string(key) + "\") was given NaN; the key is unchanged");
        return;
    }
    Put(key, value);
}

void PreferencesStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

void PreferencesStore::Put(std::string_view key, Value value)
{
    auto it = m_values.find(key);
    if (it != m_values.end()) {
        if (SameValue(it->second, value)) return;
        it->second = std::move(value);
    } else {
        it = m_values.emplace(std::string(key), std::move(value)).first;
    }
    m_dirtyKeys.insert(it->first);
}

void PreferencesStore::DeleteKey(std::string_view key)
{
    auto it = m_values.find(key);
    if (it == m_values.end()) return;
    m_dirtyKeys.insert(it->first);
    m_values.erase(it);
}

void PreferencesStore::DeleteAll()
{
    m_values.clear();
    m_dirtyKeys.clear();
    m_clearAll = true;
}

Result<void> PreferencesStore::Save()
{
    if (m_dirtyKeys.empty() && !m_clearAll) return {};
    if (m_db == nullptr && m_file.empty())
        return MakeError("Could not save preferences: the in-memory database could not be created");
    if (m_db == nullptr) {
        // Opened on a full disk: the connection is made by the first save that finds room. The
        // rows it reads are what this store was read from, so only the changes are written.
        auto connected = Connect(m_file.string(), false);
        if (auto* failure = std::get_if<OpenFailure>(&connected))
            return MakeError("Could not save preferences to " + Quoted(m_file) + ": " + failure->reason);
        Connection& connection = std::get<Connection>(connected);
        m_db = connection.db;
        m_statements = std::move(connection.statements);
    }
    // Another process's saves hold the write lock for moments at a time; under heavy contention
    // SQLite can also answer "busy" without waiting, so the whole transaction is tried again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSaveBusyTimeoutMs);
    int delayMs = 1;
    for (;;) {
        int failedRc = SQLITE_OK;
        Result<void> written = WritePending(failedRc);
        if (written) {
            if (!m_file.empty() && SaveListener()) SaveListener()(m_file);
            return written;
        }
        if ((failedRc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) return written;
        sqlite3_sleep(delayMs);
        delayMs = std::min(delayMs * 2, 20);
    }
}

std::function<void(const std::filesystem::path&)>& PreferencesStore::SaveListener()
{
    static std::function<void(const std::filesystem::path&)> listener;
    return listener;
}

void PreferencesStore::SetSaveListener(std::function<void(const std::filesystem::path&)> listener)
{
    SaveListener() = std::move(listener);
}

void PreferencesStore::SaveProgress()
{
    auto saved = Save();
    if (!saved) {
        if (!m_saveProblemTold) Log::Error(CannotSaveLine(saved.Message()));
        m_saveProblemTold = true;
        return;
    }
    if (m_saveProblemTold) Log::Info("Preferences store " + Quoted(m_file) + ": progress is saved again");
    m_saveProblemTold = false;
}

std::string PreferencesStore::CannotSaveLine(const std::string& reason) const
{
    return "Progress cannot be saved: " + reason + "; the game keeps it while it runs and saves it as soon as it can";
}

Result<void> PreferencesStore::WritePending(int& failedRc)
{
    Statements& s = *m_statements;
    auto run = [&failedRc](sqlite3_stmt* statement) {
        int rc = sqlite3_step(statement);
        const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
        if (!ok && failedRc == SQLITE_OK) failedRc = sqlite3_extended_errcode(sqlite3_db_handle(statement));
        sqlite3_reset(statement);
        return ok;
    };
    auto failure = [this, &s, &run]() -> Result<void> {
        std::string message = "Could not save preferences to " +
                              (m_file.empty() ? std::string("the in-memory store") : Quoted(m_file)) + ": " +
                              sqlite3_errmsg(m_db);
        if (sqlite3_get_autocommit(m_db) == 0) run(s.rollback);
        return MakeError(std::move(message));
    };

    if (!run(s.begin)) return failure();
    if (m_clearAll && !run(s.removeAll)) return failure();
    for (const std::string& key : m_dirtyKeys) {
        auto it = m_values.find(key);
        sqlite3_stmt* statement = it != m_values.end() ? s.upsert : s.remove;
        // The strings outlive the step, and the statement is reset right after it.
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != m_values.end()) {
            const Value& value = it->second;
            if (const std::int32_t* number = std::get_if<std::int32_t>(&value)) {
                sqlite3_bind_int(statement, 2, static_cast<int>(StoredType::Int));
                sqlite3_bind_int(statement, 3, *number);
            } else if (const float* real = std::get_if<float>(&value)) {
                sqlite3_bind_int(statement, 2, static_cast<int>(StoredType::Float));
                sqlite3_bind_double(statement, 3, static_cast<double>(*real));
            } else {
                const std::string& text = std::get<std::string>(value);
                sqlite3_bind_int(statement, 2, static_cast<int>(StoredType::String));
                sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        if (!run(statement)) return failure();
    }
    if (!run(s.commit)) return failure();

    m_dirtyKeys.clear();
    m_clearAll = false;
    return {};
}

std::vector<PreferencesStore::Entry> PreferencesStore::Entries() const
{
    std::vector<Entry> entries;
    entries.reserve(m_values.size());
    for (const auto& [key, value] : m_values) entries.push_back({key, value});
    return entries;
}

} // namespace spy
