/*
 * Puts a thin layer between SQLite and the platform's default VFS so that writes draw on a
 * simulated amount of disk space. UseSpaceLimitedVfs finds the default VFS, builds a matching
 * description in g_vfs and registers it as the new default. Files SQLite then opens through it are
 * LimitedFile objects, whose methods unwrap the real file and forward the call. Only Write and
 * Open consult SimulatedDiskSpace. The callbacks all rely on g_real, which is set before
 * registration and not changed afterwards.
 */
#include "engine/services/detail/SpaceLimitedVfs.h"

#include <sqlite3.h>

#include <cerrno>
#include <mutex>

#include "engine/services/OutputFile.h"

namespace spy::detail {

namespace {

/// The file SQLite sees: our methods in front, the real file of the wrapped layer behind.
struct LimitedFile {
    // Must stay the first member: SQLite holds only a sqlite3_file pointer, and Real() casts that
    // same address back to LimitedFile.
    sqlite3_file base;
    // Points just past this struct into the same SQLite-owned allocation, so it is closed through
    // its methods but never freed on its own.
    sqlite3_file* real;
};

// Static because SQLite keeps the registered pointer rather than a copy of the structure.
sqlite3_vfs g_vfs{};
sqlite3_vfs* g_real = nullptr;

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<LimitedFile*>(file)->real; }

int Close(sqlite3_file* file)
{
    // SQLite takes a null pMethods to mean a file that is not open, so it is cleared even when the
    // real close reports an error.
    sqlite3_file* real = Real(file);
    int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    file->pMethods = nullptr;
    return rc;
}
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
}
// Space is charged per write, not per file growth: overwriting a page costs as much as appending
// one. If 4096 bytes are asked for and only 1000 granted, SQLITE_FULL is returned before the real
// file is touched.
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    // Short of room, nothing is written: SQLite treats a full disk as a failed write either way.
    if (amount > 0 && SimulatedDiskSpace::Take(static_cast<std::size_t>(amount)) < static_cast<std::size_t>(amount))
        return SQLITE_FULL;
    sqlite3_file* real = Real(file);
    return real->pMethods->xWrite(real, buffer, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xTruncate(real, size);
}
int Sync(sqlite3_file* file, int flags)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xSync(real, flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xFileSize(real, size);
}
int Lock(sqlite3_file* file, int level)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xLock(real, level);
}
int Unlock(sqlite3_file* file, int level)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xUnlock(real, level);
}
int CheckReservedLock(sqlite3_file* file, int* out)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xCheckReservedLock(real, out);
}
int FileControl(sqlite3_file* file, int op, void* arg)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xFileControl(real, op, arg);
}
int SectorSize(sqlite3_file* file)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xSectorSize(real);
}
int DeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xDeviceCharacteristics(real);
}
// The four Shm methods serve the shared index of WAL mode; its memory is not charged to the
// simulated space.
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xShmMap(real, region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xShmLock(real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* file)
{
    sqlite3_file* real = Real(file);
    real->pMethods->xShmBarrier(real);
}
int ShmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xShmUnmap(real, deleteFlag);
}
// SQLite uses fetched pages for reading only, so nothing is charged here. A pointer obtained here
// goes back through Unfetch to the same real file.
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xFetch(real, offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xUnfetch(real, offset, pointer);
}

/// One table per version of the wrapped file's methods, so SQLite never calls through to a
/// method the real file lacks.
sqlite3_io_methods MethodsOfVersion(int version)
{
    // Zeroed first, so methods newer than the version stay null; SQLite checks iVersion before
    // using them.
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = Close;
    m.xRead = Read;
    m.xWrite = Write;
    m.xTruncate = Truncate;
    m.xSync = Sync;
    m.xFileSize = FileSize;
    m.xLock = Lock;
    m.xUnlock = Unlock;
    m.xCheckReservedLock = CheckReservedLock;
    m.xFileControl = FileControl;
    m.xSectorSize = SectorSize;
    m.xDeviceCharacteristics = DeviceCharacteristics;
    if (version >= 2) {
        m.xShmMap = ShmMap;
        m.xShmLock = ShmLock;
        m.xShmBarrier = ShmBarrier;
        m.xShmUnmap = ShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = Fetch;
        m.xUnfetch = Unfetch;
    }
    return m;
}

// Indexed by version minus one. Open files point into this array, so it has to outlive them.
const sqlite3_io_methods g_methods[] = {MethodsOfVersion(1), MethodsOfVersion(2), MethodsOfVersion(3)};

// SQLite calls xClose after a failed open if pMethods is set, so both pointers are cleared before
// anything can return. An early refusal then leaves nothing to close.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* limited = reinterpret_cast<LimitedFile*>(file);
    // The real file's storage begins right behind our struct; szOsFile, set at registration,
    // reserves the room.
    limited->real = reinterpret_cast<sqlite3_file*>(limited + 1);
    limited->real->pMethods = nullptr;
    file->pMethods = nullptr;
    // A full disk has no room for a new journal's name either; SQLite then says "unable to open"
    // with the system's error, as it does on a real disk with no free entry.
    int exists = 1;
    // Only journals, WAL files and super-journals that do not exist yet are refused. An existing
    // WAL file still opens and meets the limit in Write instead. If the existence check itself
    // fails, the open goes ahead and the wrapped layer decides.
    if (SimulatedDiskSpace::RefusesNewFiles() && name && (flags & SQLITE_OPEN_CREATE) &&
        (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL)) &&
        g_real->xAccess(g_real, name, SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && !exists) {
        errno = ENOSPC;
        return SQLITE_CANTOPEN;
    }
    // The wrapped layer is given its own VFS pointer, not ours, because it may reach its private
    // data through it.
    int rc = g_real->xOpen(g_real, name, limited->real, flags, outFlags);
    const sqlite3_io_methods* methods = limited->real->pMethods;
    if (!methods) {
        file->pMethods = nullptr;
        return rc;
    }
    // Clamped to the three tables available: version 2 picks index 1, while a later version 4 is
    // treated as 3 and picks index 2. The table is installed even if rc is an error, so that
    // SQLite's xClose reaches a real file that was left with methods.
    const int version = methods->iVersion < 1 ? 1 : methods->iVersion > 3 ? 3 : methods->iVersion;
    file->pMethods = &g_methods[version - 1];
    return rc;
}

// Every other call goes to the wrapped layer with the wrapped layer's own description.
int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return g_real->xSleep(g_real, microseconds); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return g_real->xGetLastError(g_real, size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }
int SetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call)
{
    return g_real->xSetSystemCall(g_real, name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs*, const char* name) { return g_real->xGetSystemCall(g_real, name); }
const char* NextSystemCall(sqlite3_vfs*, const char* name) { return g_real->xNextSystemCall(g_real, name); }

} // namespace

// Connections look up their VFS when they are opened, so this has to run before the sqlite3_open
// it should affect; connections already open keep the layer they have. Concurrent first callers
// wait until registration has finished.
void UseSpaceLimitedVfs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Null asks for the current default. It must be looked up before our own layer is
        // registered, or g_real would be this layer and its calls would recurse.
        g_real = sqlite3_vfs_find(nullptr);
        // Without a default VFS nothing is registered, and since the once flag is then spent,
        // later calls do not try again.
        if (!g_real) return;
        g_vfs.iVersion = g_real->iVersion < 3 ? g_real->iVersion : 3;
        // SQLite allocates this many bytes per file. With 8-byte pointers our part is 16, so a
        // real layer needing 120 gives 136.
        g_vfs.szOsFile = static_cast<int>(sizeof(LimitedFile)) + g_real->szOsFile;
        g_vfs.mxPathname = g_real->mxPathname;
        g_vfs.zName = "spyglass-space-limited";
        g_vfs.xOpen = Open;
        g_vfs.xDelete = Delete;
        g_vfs.xAccess = Access;
        g_vfs.xFullPathname = FullPathname;
        // Optional entries are mirrored as null where the wrapped layer has none; a forwarder
        // there would call through a null pointer.
        g_vfs.xDlOpen = g_real->xDlOpen ? DlOpen : nullptr;
        g_vfs.xDlError = g_real->xDlError ? DlError : nullptr;
        g_vfs.xDlSym = g_real->xDlSym ? DlSym : nullptr;
        g_vfs.xDlClose = g_real->xDlClose ? DlClose : nullptr;
        g_vfs.xRandomness = Randomness;
        g_vfs.xSleep = Sleep;
        g_vfs.xCurrentTime = CurrentTime;
        g_vfs.xGetLastError = GetLastError;
        // When this is null, SQLite falls back to xCurrentTime.
        if (g_vfs.iVersion >= 2) g_vfs.xCurrentTimeInt64 = g_real->xCurrentTimeInt64 ? CurrentTimeInt64 : nullptr;
        if (g_vfs.iVersion >= 3) {
            g_vfs.xSetSystemCall = g_real->xSetSystemCall ? SetSystemCall : nullptr;
            g_vfs.xGetSystemCall = g_real->xGetSystemCall ? GetSystemCall : nullptr;
            g_vfs.xNextSystemCall = g_real->xNextSystemCall ? NextSystemCall : nullptr;
        }
        // The 1 makes this the default VFS. It comes last because SQLite may use the structure as
        // soon as it is registered.
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

} // namespace spy::detail
