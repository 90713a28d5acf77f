#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/services/CloudBackend.h"

/// Sets up the second cloud app, "ManualApp", from the deployment's own settings, once per run,
/// and keeps the reference to its ".info/serverTimeOffset". Persistent and single: a copy in a
/// later scene destroys its own object.
class FirebaseTimeManager : public spy::Component {
    SPY_TYPE(FirebaseTimeManager, spy::Component)

    /// The live instance, or none.
    static spy::Handle<FirebaseTimeManager> Instance;

    /// The cloud project's web API key; a secret: never logged, reports show "***".
    std::string ApiKey;
    std::string ProjectId;
    /// The project's realtime database, an absolute https address (surrounding blanks are dropped).
    std::string DatabaseUrl;

    /// The app named "ManualApp", or none while the set-up has not succeeded.
    const std::shared_ptr<const spy::CloudApp>& CustomApp() const { return customApp; }
    /// ".info/serverTimeOffset" in the database of CustomApp.
    const spy::DatabaseReference& ServerTimeOffsetRef() const { return serverTimeOffsetRef; }
    /// True once the set-up has finished; it stays false if the app could not be made.
    bool IsFirebaseReady() const { return isFirebaseReady; }

    static constexpr const char* AppName = "ManualApp";

protected:
    void OnCreate() override;

private:
    std::shared_ptr<const spy::CloudApp> customApp;
    spy::DatabaseReference serverTimeOffsetRef;
    bool isFirebaseReady = false;
};
