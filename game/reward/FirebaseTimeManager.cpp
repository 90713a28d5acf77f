/*
 * Registers a separately configured cloud app under a fixed name at creation, then takes the
 * server-offset reference from that app's database. The work is done entirely in OnCreate, and
 * readiness is the last thing set, so a true flag means both the app and the reference are in
 * place.
 */
#include "game/reward/FirebaseTimeManager.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/TypeBuilder.h"

using namespace spy;

Handle<FirebaseTimeManager> FirebaseTimeManager::Instance;

SPY_DEFINE_TYPE(FirebaseTimeManager)
{
    t.SingleInstance<&FirebaseTimeManager::Instance>();
    t.Secret<&FirebaseTimeManager::ApiKey>("ApiKey");
    t.Field<&FirebaseTimeManager::ProjectId>("ProjectId");
    t.Field<&FirebaseTimeManager::DatabaseUrl>("DatabaseUrl");
    t.State<&FirebaseTimeManager::isFirebaseReady>("IsFirebaseReady");
}

namespace {
// Text made only of blanks gives an empty string; inner blanks stay.
std::string Trimmed(const std::string& text)
{
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
} // namespace

void FirebaseTimeManager::OnCreate()
{
    if (!ClaimSingleInstance(Instance, this)) return;
    KeepAcrossSceneLoads(&Owner());
    CloudBackend& backend = CloudBackend::Current();
    // An app already registered under this name is reused as it is; the settings of this component
    // are not applied to it.
    if (auto existing = backend.GetApp(AppName)) {
        customApp = existing.Value();
        Log::Info("Firebase instance 'ManualApp' уже существует.");
    } else {
        auto made = backend.CreateApp(AppName, CloudAppOptions{ApiKey, ProjectId, Trimmed(DatabaseUrl)});
        if (!made) {
            // The message names the app and the address, never the key.
            Log::Error(fmt::format("FirebaseTimeManager: {}", made.Message()));
            // The instance stays claimed and alive, but not ready.
            return;
        }
        customApp = made.Value();
        Log::Info("Firebase инициализирован вручную.");
    }
    serverTimeOffsetRef = backend.Database(customApp).GetReference(".info/serverTimeOffset");
    isFirebaseReady = true;
}
