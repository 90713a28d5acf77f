#include "engine/backends/headless/HeadlessPlatform.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFiles.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backends/headless/ScriptedCloudBackend.h"
#include "engine/backends/headless/ScriptedHttpClient.h"
#include "engine/backends/headless/ScriptedInput.h"
#include "engine/content/Blueprint.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/GltfLoader.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Asset.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/services/AdService.h"
#include "engine/services/Analytics.h"
#include "engine/services/Clock.h"
#include "engine/services/Preferences.h"
#include "engine/services/Random.h"
#include "engine/spatial/BoxCollider2D.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/Physics.h"
#include "engine/spatial/PointerHooks.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayout.h"

namespace spy {

namespace {
/// Owns the scripted input source for the world's lifetime.
class ScriptedInputHolder : public WorldService {
public:
    ScriptedInput source;
};
} // namespace

void RegisterEngineContent()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterBuiltinMeshes();
    ContentLibrary::RegisterFileLoader(".wav", &LoadAudioFile);
    ContentLibrary::RegisterFileLoader(".ogg", &LoadAudioFile);
    RegisterGltfLoader();
}

void InstallStandardServices(World& world)
{
    // Each service installs itself into the live world on first use; calling them here, in
    // this order, fixes the order in which they take part in every frame.
    SPY_ASSERT(&world == &World::Current());
    Screen::Current();
    InputState::Current();
    Clock::Current();
    Random::Current();
    Prefs();
    AudioSystem::Current();
    UILayout::Current();
    UIInput::Current();
    // After the UI input, so an advert's own controls get their clicks first, and before the
    // pointer hooks over colliders, which must not see input the advert took.
    AdService::Current();
    PhysicsWorld::Current();
    PointerHooks::Current();
    RenderWorld::Current();
}

Result<HeadlessWorld> CreateHeadlessWorld(HeadlessConfig config)
{
    RegisterEngineContent();
    HeadlessWorld out;
    out.world = std::make_unique<World>();
    World& world = *out.world;
    world.Time().SetMode(StepMode::Fixed);
    world.Time().SetFixedStep(config.fixedStep);
    world.Install(std::make_unique<Screen>(config.screenWidth, config.screenHeight));
    auto& holder = world.Install(std::make_unique<ScriptedInputHolder>());
    out.input = &holder.source;
    InputState::Current().SetSource(out.input);
    world.Install(std::make_unique<Clock>(config.deviceUtcMilliseconds, config.localOffsetMinutes));
    world.Install(std::make_unique<Random>(config.seed));
    world.Install(
        std::make_unique<Preferences>(config.prefs ? std::move(config.prefs) : PreferencesStore::OpenInMemory()));
    InstallStandardServices(world);
    // No network: scripted replies, a scripted cloud with its own server clock, events in memory.
    world.Install<HttpClient>(std::make_unique<ScriptedHttpClient>());
    world.Install<CloudBackend>(std::make_unique<ScriptedCloudBackend>());
    world.Install<AnalyticsService>(std::make_unique<RecordingAnalytics>());

    auto lib = ContentLibrary::Open(config.content);
    if (!lib) return lib.GetError();
    out.content = &world.Install(std::move(lib).Value());
    world.SetSceneSource(out.content);
    auto settings = LoadCloudSettings(*out.content);
    if (!settings) return settings.GetError();
    ApplyCloudSettings(CloudBackend::Current(), settings.Value());
    return out;
}

Result<const CloudSettings*> LoadCloudSettings(ContentLibrary& content)
{
    std::error_code ec;
    if (!std::filesystem::exists(content.Root() / (std::string(CloudSettings::kContentPath) + ".json"), ec))
        return static_cast<const CloudSettings*>(nullptr);
    auto loaded = content.LoadAsset(CloudSettings::kContentPath, &CloudSettings::StaticType());
    if (!loaded) return loaded.GetError();
    return static_cast<const CloudSettings*>(loaded.Value());
}

void ApplyCloudSettings(CloudBackend& backend, const CloudSettings* settings)
{
    if (!settings) return;
    backend.SetDefaultOptions(settings->AppOptions());
    backend.SetReadTimeoutSeconds(settings->readTimeoutSeconds);
}

} // namespace spy
