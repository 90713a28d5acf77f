#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/core/Result.h"
#include "engine/core/World.h"
#include "engine/services/CloudBackend.h"
#include "engine/services/PreferencesStore.h"

namespace spy {

class ContentLibrary;
class ScriptedInput;

/// What a headless world is made of: no window, no GPU, no sound device; a fixed time step,
/// a seeded generator and a scripted clock, so a run replays bit for bit.
struct HeadlessConfig {
    std::filesystem::path content;
    float fixedStep = 1.0f / 60.0f;
    std::uint64_t seed = 0;
    std::int64_t deviceUtcMilliseconds = 0;
    int localOffsetMinutes = 0;
    int screenWidth = 1280;
    int screenHeight = 720;
    /// The preferences store to use; an in-memory one when empty.
    std::unique_ptr<PreferencesStore> prefs;
};

/// Makes the engine's built-in meshes and its file loaders (sounds, glTF models) known to the content
/// library (once; later calls do nothing). Types register themselves.
void RegisterEngineContent();

/// A world with the standard services installed in their fixed order, the content folder
/// opened as its scene source, and a scripted input source. HTTP, the cloud backend and
/// analytics are the scripted and in-memory ones; the content's cloud settings configure the
/// default app. Fails if the content or its cloud settings cannot be read.
struct HeadlessWorld {
    std::unique_ptr<World> world;
    ContentLibrary* content = nullptr;
    ScriptedInput* input = nullptr;
};
Result<HeadlessWorld> CreateHeadlessWorld(HeadlessConfig config);

/// The content's default cloud app settings (`Settings/Cloud`), or none when the content has
/// none; fails for a settings file that does not read.
Result<const CloudSettings*> LoadCloudSettings(ContentLibrary& content);
/// Configures the backend's default app and read time-out from the settings; none changes nothing.
void ApplyCloudSettings(CloudBackend& backend, const CloudSettings* settings);

/// Installs the standard services every world has (screen, input, clock, random, physics, UI,
/// ads, pointer hooks, audio) into `world`, in their fixed order. Services already there stay.
void InstallStandardServices(World& world);

} // namespace spy
