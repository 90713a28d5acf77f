#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace spy {

namespace detail {
/// The store's prepared statements; defined and used only by PreferencesStore.cpp.
struct PreferencesStatements;
} // namespace detail

/// Persistent key/value settings (volume, language, last level) kept in one SQLite file.
///
/// Reads and sets work on memory and take effect at once; Save() writes every change made since
/// the last save in one transaction. Changes that were never saved are dropped when the store is
/// destroyed. A saved change survives the game process crashing or being killed; a power loss or
/// OS crash may lose the last few saves (the file stays consistent), which is the trade made for
/// cheap saves. Each value keeps its type: a key set with SetFloat reads back only with GetFloat.
///
/// A file that cannot be read as a preferences store is never deleted: Open() renames it aside
/// and starts from defaults. Main thread only; one store per file per process.
class PreferencesStore {
public:
    using Value = std::variant<std::int32_t, float, std::string>;

    /// One stored setting, as listed by Entries().
    struct Entry {
        std::string key;
        Value value;
        bool operator==(const Entry&) const = default;
    };

    /// Opens or creates the store at `file`, creating missing parent directories. A file that
    /// cannot be read as a store, or that fails a write made and rolled back at open, is renamed
    /// to "<file>.corrupt-<UTC yyyyMMddTHHmmssZ>[-N]" (with its -wal and -shm files), one error
    /// line names both paths, and an empty store is created in its place. Safe to race with other
    /// processes opening or creating the same file. Fails, naming the file, when the directory or
    /// the store cannot be created or the file is read-only or locked by another process for
    /// longer than two seconds. On a disk without room the store is read without writing and
    /// opens anyway, with one error line that progress cannot be saved (SavesFailing() is then
    /// true); a failed write for lack of space is never taken for a bad file.
    static Result<std::unique_ptr<PreferencesStore>> Open(const std::filesystem::path& file);

    /// A store with no file behind it, for tests and tools; Save() succeeds and keeps nothing.
    static std::unique_ptr<PreferencesStore> OpenInMemory();

    /// Discards unsaved changes and closes the file.
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    /// The value at `key`, or `defaultValue` if the key is missing or holds another type.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    /// The value at `key`, or `defaultValue` if the key is missing or holds another type.
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    /// The value at `key`, or `defaultValue` if the key is missing or holds another type.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    /// Whether `key` holds a value of any type.
    bool HasKey(std::string_view key) const;

    /// Stores `value` at `key`, replacing any value of any type; persisted by the next Save().
    void SetInt(std::string_view key, std::int32_t value);
    /// As SetInt; a NaN is refused with a warning and leaves the key unchanged.
    void SetFloat(std::string_view key, float value);
    /// As SetInt; `value` is UTF-8 text and kept byte for byte.
    void SetString(std::string_view key, std::string_view value);
    /// Removes `key` if present; persisted by the next Save().
    void DeleteKey(std::string_view key);
    /// Removes every key; persisted by the next Save().
    void DeleteAll();

    /// Writes all changes since the last successful save in one transaction; does nothing if
    /// there are none. A store that another process is writing is waited for (up to 2 s). On
    /// failure nothing is written and the changes stay pending for the next save.
    Result<void> Save();
    /// Save() for the player's progress: a failure is logged once (one error line saying that
    /// progress cannot be saved and why), not again until a save has worked (one info line).
    void SaveProgress();
    /// Whether the last SaveProgress() failed, or the store was opened on a disk without room:
    /// what the player changes is kept only in memory for now.
    bool SavesFailing() const { return m_saveProblemTold; }
    /// Called on the main thread after each Save() that wrote a file-backed store, with its file;
    /// none by default. The web build copies the browser's in-memory files to IndexedDB there.
    static void SetSaveListener(std::function<void(const std::filesystem::path&)> listener);

    /// Every setting, sorted by key (byte order), for reports and debugging.
    std::vector<Entry> Entries() const;

    /// The file behind the store; empty for an in-memory store.
    const std::filesystem::path& File() const { return m_file; }

private:
    using Statements = detail::PreferencesStatements;

    PreferencesStore(std::filesystem::path file, sqlite3* db, std::unique_ptr<Statements> statements,
                     std::map<std::string, Value, std::less<>> values);

    void Put(std::string_view key, Value value);
    /// One attempt; `failedRc` is the extended code of the step that failed.
    Result<void> WritePending(int& failedRc);
    std::string CannotSaveLine(const std::string& reason) const;
    static std::function<void(const std::filesystem::path&)>& SaveListener();

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    std::unique_ptr<Statements> m_statements;
    std::map<std::string, Value, std::less<>> m_values;
    /// Keys changed or deleted since the last save; Save() writes what m_values now says.
    std::set<std::string, std::less<>> m_dirtyKeys;
    /// Set by DeleteAll(): Save() first empties the table, then writes m_dirtyKeys.
    bool m_clearAll = false;
    /// A save of progress failed and the log has said so; cleared by the next one that works.
    bool m_saveProblemTold = false;
};

} // namespace spy
