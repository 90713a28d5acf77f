/*
 * Runs a small state machine around FS.syncfs: a save starts a copy, the script reports its end to
 * Finished, and Finished records the result and starts another copy if a save came meanwhile. The
 * state lives in globals shared by the save listener and the script's callback.
 */
#include "engine/backends/web/StoreSync.h"

#include <emscripten/emscripten.h>

#include "engine/core/Log.h"
#include "engine/services/PreferencesStore.h"

namespace spy {

namespace {

StoreSync::State g_state = StoreSync::State::Idle;
bool g_again = false;
int g_synced = 0;
std::string g_error;
bool g_failureLogged = false;

// clang-format off
EM_JS(void, spy_store_sync_start, (), {
    FS.syncfs(false, function(error) {
        const text = error ? spyNewString(String(error.message || error.code || error)) : 0;
        Module['_spy_store_sync_finished'](error ? 0 : 1, text);
        if (text) _free(text);
        if (Module['onStoreSynced']) Module['onStoreSynced'](!error);
    });
});
// clang-format on

} // namespace

void StoreSync::Install()
{
    PreferencesStore::SetSaveListener([](const std::filesystem::path&) {
        if (g_state == State::Syncing) {
            g_again = true;
            return;
        }
        Start();
    });
}

void StoreSync::Start()
{
    g_state = State::Syncing;
    // Cleared before the copy starts, so that a save arriving during it sets the flag anew.
    g_again = false;
    spy_store_sync_start();
}

StoreSync::State StoreSync::CurrentState() { return g_state; }
int StoreSync::SyncedCount() { return g_synced; }
const std::string& StoreSync::LastError() { return g_error; }

void StoreSync::Finished(bool ok, const char* error)
{
    if (ok) {
        ++g_synced;
        g_error.clear();
        if (g_failureLogged) Log::Info("Preferences are kept in the browser's storage again");
        g_failureLogged = false;
        g_state = State::Idle;
    } else {
        g_error = error != nullptr ? error : "unknown error";
        // One line per run of failures: a storage that stays full would otherwise log every save.
        if (!g_failureLogged)
            Log::Error("Could not keep preferences in the browser's storage: " + g_error +
                       "; trying again with the next save");
        g_failureLogged = true;
        g_state = State::Failed;
    }
    // Comes last because Start moves the state back to Syncing, and it applies after a failure
    // too. Three saves during one copy set the same flag and lead to one further copy.
    if (g_again) Start();
}

} // namespace spy

extern "C" EMSCRIPTEN_KEEPALIVE void spy_store_sync_finished(int ok, const char* error)
{
    spy::StoreSync::Finished(ok != 0, error);
}
