// The game in a web page: the same world, content and components as the desktop window, over
// the browser's platform (a WebGL 2 canvas through SDL's emscripten back end, fetch for HTTPS,
// IndexedDB for the store) and driven by the page's animation frames instead of a loop.
//
// The page's script (app/web/page.js) mounts and loads the store's folder, takes the one-game
// lock and passes what it learnt as arguments: `--data-dir DIR` and, when the page is served by
// the local cloud emulator, `--cloud URL` (the page's own origin).

#include <cstdio>
#include <memory>
#include <string>

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "engine/audio/AudioSystem.h"
#include "engine/backends/curl/RestCloudBackend.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl_audio/SdlMixerBackend.h"
#include "engine/backends/sdl_gl/GlRenderer.h"
#include "engine/backends/sdl_gl/ScaledOutput.h"
#include "engine/backends/sdl_gl/SdlInput.h"
#include "engine/backends/sdl_gl/SdlWindow.h"
#include "engine/backends/web/AnimationFrameLoop.h"
#include "engine/backends/web/FetchHttpClient.h"
#include "engine/backends/web/StoreSync.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/render/Screen.h"
#include "engine/services/Clock.h"
#include "engine/services/CloudBackend.h"
#include "engine/services/Preferences.h"
#include "engine/services/PreferencesStore.h"
#include "engine/services/Random.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/UIRect.h"

namespace spy {

namespace {

/// Owns the page's input source for the world's lifetime.
class SdlInputHolder : public WorldService {
public:
    SdlInput source;
};

// A phone or tablet (a coarse pointer, touch points) plays with the touch handlers; a desktop
// browser with a mouse plays as the desktop window does.
// clang-format off
EM_JS(int, spy_page_is_touch, (), {
    return (navigator.maxTouchPoints > 0 || (window.matchMedia && matchMedia('(pointer: coarse)').matches)) ? 1 : 0;
});
// clang-format on

// Shown over the canvas: the page has no terminal for the line a desktop run writes to stderr.
// clang-format off
EM_JS(void, spy_page_fail, (const char* text), {
    if (Module['onGameError']) Module['onGameError'](UTF8ToString(text));
});
// clang-format on

// clang-format off
EM_JS(void, spy_page_frame_drawn, (int frame), {
    if (Module['onFrameDrawn']) Module['onFrameDrawn'](frame);
});
// clang-format on

/// Everything the running page keeps; lives until the page goes away.
struct Game {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<World> world;
    ScaledOutput output;
    SdlInput* input = nullptr;
    int frames = 0;
};

Game* g_game = nullptr;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "spyglass: %s\n", message.c_str());
    spy_page_fail(message.c_str());
    return 1;
}

/// The canvas's CSS size, which the page's layout decides (the whole page, upright or not).
void FollowCanvas(SdlWindow& window)
{
    double cssWidth = 0.0, cssHeight = 0.0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int w = std::max(1, static_cast<int>(cssWidth + 0.5));
    const int h = std::max(1, static_cast<int>(cssHeight + 0.5));
    if (w != window.Width() || h != window.Height()) window.SetSize(w, h);
}

void SyncViewport(SdlWindow& window, SdlInput& input, const Screen& screen)
{
    input.SetViewport(window.Width(), window.Height(), window.DrawableWidth(), window.DrawableHeight());
    input.SetTargetArea(
        ScaledOutput::FitArea(screen.Width(), screen.Height(), window.DrawableWidth(), window.DrawableHeight()),
        screen.Width(), screen.Height());
}

bool Frame(double seconds)
{
    Game& game = *g_game;
    SdlWindow& window = *game.window;
    Screen& screen = Screen::Current();
    FollowCanvas(window);
    window.UpdateScreen(screen);
    SyncViewport(window, *game.input, screen);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            SyncViewport(window, *game.input, screen);
        game.input->Feed(event);
    }
    window.UpdateScreen(screen);
    // A tab that comes back from the background brings one long frame; the game's own limits
    // on a frame's length apply to it as to a stalled desktop.
    game.world->Step(static_cast<float>(seconds));
    game.output.Present(*game.renderer, *game.world, screen.Width(), screen.Height(), window.DrawableWidth(),
                        window.DrawableHeight());
    window.Swap();
    spy_page_frame_drawn(++game.frames);
    return true;
}

struct PageOptions {
    std::filesystem::path dataFolder = "/data";
    std::string cloudUrl;
    /// The scene to start in, as `play --scene`; empty starts at build index 0.
    std::string scene;
};

/// A screen point of the game (pixels from the bottom-left of its frame) as a point of the page
/// (CSS pixels from the canvas's top-left), through the same fitting the frame is drawn with.
Vec2 ScreenToPage(Vec2 screen)
{
    const Game& game = *g_game;
    const SdlWindow& window = *game.window;
    const Screen& size = Screen::Current();
    const Vec4 area =
        ScaledOutput::FitArea(size.Width(), size.Height(), window.DrawableWidth(), window.DrawableHeight());
    const float dx = area.x + screen.x * area.z / static_cast<float>(std::max(1, size.Width()));
    const float dy = area.y + screen.y * area.w / static_cast<float>(std::max(1, size.Height()));
    const float toCss = static_cast<float>(window.Width()) / static_cast<float>(std::max(1, window.DrawableWidth()));
    return Vec2(dx * toCss, static_cast<float>(window.Height()) - dy * toCss);
}

} // namespace

int RunInPage(const PageOptions& options)
{
    RegisterEngineContent();
    StoreSync::Install();
    auto game = std::make_unique<Game>();

    double cssWidth = 390.0, cssHeight = 844.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    auto opened = SdlWindow::Open("Spyglass", std::max(1, static_cast<int>(cssWidth + 0.5)),
                                  std::max(1, static_cast<int>(cssHeight + 0.5)));
    if (!opened) return Fail(opened.Message());
    game->window = std::move(opened).Value();
    SdlWindow& window = *game->window;

    std::unique_ptr<AudioBackend> mixer;
    const std::filesystem::path content = "/content";
    if (auto sound = SdlMixerBackend::Open(content))
        mixer = std::move(sound).Value();
    else
        Log::Warning(sound.Message());
    auto renderer = GlRenderer::Create();
    if (!renderer) return Fail(renderer.Message());
    game->renderer = std::move(renderer).Value();

    auto store = PreferencesStore::Open(options.dataFolder / "preferences.db");
    if (!store) return Fail(store.Message());

    game->world = std::make_unique<World>();
    World& world = *game->world;
    world.Time().SetMode(StepMode::RealTime);
    world.Install(std::make_unique<Screen>(window.DrawableWidth(), window.DrawableHeight()));
    int desktopWidth = 0, desktopHeight = 0;
    window.DesktopSize(desktopWidth, desktopHeight);
    Screen::Current().SetNativeResolution(std::max(desktopWidth, window.DrawableWidth()),
                                          std::max(desktopHeight, window.DrawableHeight()));
    SdlInput& input = world.Install(std::make_unique<SdlInputHolder>()).source;
    game->input = &input;
    InputState::Current().SetSource(&input);
    InputState::Current().SetMouseDriven(spy_page_is_touch() == 0);
    world.Install(std::make_unique<Clock>());
    const std::uint64_t seed = static_cast<std::uint64_t>(Clock().UtcMilliseconds()) ^
                               static_cast<std::uint64_t>(emscripten_get_now() * 1000.0);
    world.Install(std::make_unique<Random>(seed));
    world.Install(std::make_unique<Preferences>(std::move(store).Value()));
    InstallStandardServices(world);

    auto lib = ContentLibrary::Open(content);
    if (!lib) return Fail(lib.Message());
    ContentLibrary& contentLibrary = world.Install(std::move(lib).Value());
    world.SetSceneSource(&contentLibrary);

    auto settings = LoadCloudSettings(contentLibrary);
    if (!settings) return Fail(settings.Message());
    world.Install<HttpClient>(std::make_unique<FetchHttpClient>()).SetRecording(false);
    auto& cloud = world.Install<CloudBackend>(std::make_unique<RestCloudBackend>());
    cloud.SetRecording(false);
    ApplyCloudSettings(cloud, settings.Value());
    if (!options.cloudUrl.empty()) {
        CloudAppOptions app = cloud.DefaultApp()->Options();
        app.databaseUrl = options.cloudUrl;
        cloud.SetDefaultOptions(app);
    }
    if (mixer) AudioSystem::Current().SetBackend(std::move(mixer));
    AudioSystem::Current().SetRecording(false);

    auto loaded = options.scene.empty() ? world.LoadSceneNow(0) : world.LoadSceneNow(options.scene);
    if (!loaded) return Fail(loaded.Message());
    g_game = game.release();
    RunOnAnimationFrames(&Frame);
    return 0;
}

} // namespace spy

// What the page can ask the running game, for players' bug reports and the browser tests
// (window.spyglass in app/web/page.js). Read-only.
extern "C" {

/// The active scene's name; empty before the first scene.
EMSCRIPTEN_KEEPALIVE const char* spy_probe_scene()
{
    static std::string name;
    name = spy::g_game && spy::g_game->world->ActiveScene() ? spy::g_game->world->ActiveScene()->Name() : "";
    return name.c_str();
}

/// Where the object of that name or path is on the page: out[0], out[1] in CSS pixels from the
/// canvas's top-left (a UI element's pivot, a scene object's position through the main camera),
/// out[2] 1 when it is active in the hierarchy. False when there is no such object or it is
/// behind the camera.
EMSCRIPTEN_KEEPALIVE int spy_probe_locate(const char* nameOrPath, double* out)
{
    using namespace spy;
    if (!g_game) return 0;
    World& world = *g_game->world;
    const std::string name = nameOrPath;
    SceneObject* object = name.find('/') != std::string::npos ? world.FindPath(name) : world.FindObject(name);
    if (!object) return 0;
    Vec2 screen;
    if (object->GetComponent<UIRect>()) {
        screen = Vec2(object->Position());
    } else {
        Camera* camera = Camera::Main();
        if (!camera) return 0;
        const Vec3 p = camera->WorldToScreenPoint(object->Position());
        if (!(p.z > 0.0f)) return 0;
        screen = Vec2(p);
    }
    const Vec2 page = ScreenToPage(screen);
    out[0] = page.x;
    out[1] = page.y;
    out[2] = object->IsActiveInHierarchy() ? 1.0 : 0.0;
    return 1;
}

/// The main camera: position x, y, z, forward x, y, z, then its orthographic size and field of
/// view. False without one.
EMSCRIPTEN_KEEPALIVE int spy_probe_camera(double* out)
{
    using namespace spy;
    Camera* camera = g_game ? Camera::Main() : nullptr;
    if (!camera) return 0;
    const Vec3 p = camera->Owner().Position();
    const Vec3 f = camera->Owner().Forward();
    const double values[] = {p.x, p.y, p.z, f.x, f.y, f.z, camera->orthographicSize, camera->fieldOfView};
    for (int i = 0; i < 8; ++i) out[i] = values[i];
    return 1;
}

/// An integer of the preferences store, or `fallback`.
EMSCRIPTEN_KEEPALIVE int spy_probe_pref_int(const char* key, int fallback)
{
    return spy::g_game ? spy::Prefs().GetInt(key, fallback) : fallback;
}

/// Copies of the store kept in IndexedDB so far.
EMSCRIPTEN_KEEPALIVE int spy_probe_store_syncs() { return spy::StoreSync::SyncedCount(); }

} // extern "C"

int main(int argc, char** argv)
{
    spy::PageOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--data-dir")
            options.dataFolder = argv[i + 1];
        else if (flag == "--cloud")
            options.cloudUrl = argv[i + 1];
        else if (flag == "--scene")
            options.scene = argv[i + 1];
    }
    // The page keeps running on its animation frames after main returns.
    return spy::RunInPage(options);
}
