#pragma once

#include <filesystem>
#include <string>

namespace spy {

/// Keeps the browser's copy of the data folder: the page mounts IndexedDB's file system (IDBFS)
/// there and loads it before the game starts (web/shell.js); after each save of a preferences
/// store this copies the in-memory files back to IndexedDB. A save counts as kept once that
/// copy reports success; a copy that fails is logged once and made again after the next save
/// (each copy carries every file, so nothing is lost in between). One copy runs at a time; saves
/// during it are folded into one more.
class StoreSync {
public:
    enum class State { Idle, Syncing, Failed };

    /// Hooks the store's saves; call once, before the first store opens.
    static void Install();

    static State CurrentState();
    /// Copies that completed with success, for the page's tests ("kept saves").
    static int SyncedCount();
    /// The last failure's text; empty after a success.
    static const std::string& LastError();

    /// Called by the page's script when a copy ends.
    static void Finished(bool ok, const char* error);

private:
    static void Start();
};

} // namespace spy
