#include "app/window/WindowedRun.h"

#include <csignal>
#include <cstdio>
#include <memory>

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "app/record/SessionRecorder.h"
#include "app/sim/ScenarioRunner.h"
#include "app/watch/SceneReloader.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backends/curl/CurlHttpClient.h"
#include "engine/backends/curl/RestCloudBackend.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl_audio/SdlMixerBackend.h"
#include "engine/backends/sdl_gl/GlRenderer.h"
#include "engine/backends/sdl_gl/ScaledOutput.h"
#include "engine/backends/sdl_gl/SdlInput.h"
#include "engine/backends/sdl_gl/SdlWindow.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/render/Screen.h"
#include "engine/services/Analytics.h"
#include "engine/services/Clock.h"
#include "engine/services/CloudBackend.h"
#include "engine/services/DataDirectory.h"
#include "engine/services/FileAnalytics.h"
#include "engine/services/Preferences.h"
#include "engine/services/Random.h"

namespace spy {

namespace {

/// Owns the window's input source for the world's lifetime.
class SdlInputHolder : public WorldService {
public:
    SdlInput source;
};

double Seconds()
{
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void RequestStop(int) { g_stopRequested = 1; }

/// Turns SIGTERM and SIGINT into a request the frame loop sees at its next frame, for its
/// lifetime; the handlers that were there before come back afterwards.
class StopOnSignals {
public:
    StopOnSignals()
    {
        g_stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = &RequestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &m_term);
        sigaction(SIGINT, &action, &m_int);
    }
    ~StopOnSignals()
    {
        sigaction(SIGTERM, &m_term, nullptr);
        sigaction(SIGINT, &m_int, nullptr);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    bool Requested() const { return g_stopRequested != 0; }

private:
    struct sigaction m_term {};
    struct sigaction m_int {};
};

using nlohmann::json;

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "spyglass: %s\n", message.c_str());
    return code;
}

void SyncViewport(SdlWindow& window, SdlInput& input, const Screen& screen)
{
    input.SetViewport(window.Width(), window.Height(), window.DrawableWidth(), window.DrawableHeight());
    input.SetTargetArea(
        ScaledOutput::FitArea(screen.Width(), screen.Height(), window.DrawableWidth(), window.DrawableHeight()),
        screen.Width(), screen.Height());
}

} // namespace

int RunWindowed(const WindowedOptions& options)
{
    RegisterEngineContent();
    // The loop below watches for SIGTERM and SIGINT itself: SDL's own handlers would only queue
    // a quit event, which a long load or a stalled event queue can sit on.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    StopOnSignals signals;

    auto opened = SdlWindow::Open("Spyglass", options.width, options.height);
    if (!opened) return Fail(1, opened.Message());
    SdlWindow& window = *opened.Value();

    // Sound and the renderer first: what they log about the machine is not part of a session.
    std::unique_ptr<AudioBackend> mixer;
    if (auto sound = SdlMixerBackend::Open(options.content))
        mixer = std::move(sound).Value();
    else
        Log::Warning(sound.Message());
    // Uses the window's context, which stays current for the whole run, its destruction included.
    auto renderer = GlRenderer::Create();
    if (!renderer) return Fail(1, renderer.Message());
    renderer.Value()->SetQuality(options.shadows ? RenderQuality::High : RenderQuality::Low);
    ScaledOutput output;

    std::filesystem::path prefsFile = !options.preferencesFile.empty() ? options.preferencesFile
                                      : options.dataFolder.empty()     ? DefaultPreferencesFile()
                                                                       : options.dataFolder / "preferences.db";
    auto store = PreferencesStore::Open(prefsFile);
    if (!store) return Fail(1, store.Message());

    const bool recording = !options.recordFile.empty();
    std::optional<LogCapture> sessionLog;
    std::unique_ptr<record::SessionRecorder> recorder;
    std::unique_ptr<World> world;
    ContentLibrary* contentLibrary = nullptr;
    const std::uint64_t seed = static_cast<std::uint64_t>(Clock().UtcMilliseconds()) ^ SDL_GetPerformanceCounter();
    if (recording) {
        // The session's world is a scenario's: what the replay needs is in the recorder's start.
        record::SessionStart start;
        if (!SameFolder(options.content, sim::DefaultContentFolder())) start.content = options.content;
        if (!options.scene.empty()) start.scene = options.scene;
        start.seed = seed;
        Clock device;
        start.deviceUtcMilliseconds = device.UtcMilliseconds();
        start.localOffsetMinutes = device.LocalOffsetMinutes();
        start.screenWidth = window.DrawableWidth();
        start.screenHeight = window.DrawableHeight();
        // The window is the display the game sees (and display tuning scales from).
        start.nativeWidth = std::max(window.DrawableWidth(), 1);
        start.nativeHeight = std::max(window.DrawableHeight(), 1);
        start.mouseDriven = !SdlInput::HasTouchDevice();
        start.prefs = sim::PreferencesJson(*store.Value());
        sessionLog.emplace();
        HeadlessConfig config;
        config.content = options.content;
        config.seed = start.seed;
        config.deviceUtcMilliseconds = start.deviceUtcMilliseconds;
        config.localOffsetMinutes = start.localOffsetMinutes;
        config.screenWidth = start.screenWidth;
        config.screenHeight = start.screenHeight;
        config.prefs = std::move(store).Value();
        auto made = CreateHeadlessWorld(std::move(config));
        if (!made) return Fail(2, made.Message());
        world = std::move(made.Value().world);
        contentLibrary = made.Value().content;
        world->Time().SetMode(StepMode::RealTime);
        Screen::Current().SetNativeResolution(start.nativeWidth, start.nativeHeight);
        InputState::Current().SetMouseDriven(start.mouseDriven);
        SdlInput& sdl = world->Install(std::make_unique<SdlInputHolder>()).source;
        recorder = std::make_unique<record::SessionRecorder>(sdl, std::move(start));
        InputState::Current().SetSource(recorder.get());
    } else {
        world = std::make_unique<World>();
        world->Time().SetMode(StepMode::RealTime);
        world->Install(std::make_unique<Screen>(window.DrawableWidth(), window.DrawableHeight()));
        SdlInput& sdl = world->Install(std::make_unique<SdlInputHolder>()).source;
        InputState::Current().SetSource(&sdl);
        InputState::Current().SetMouseDriven(!SdlInput::HasTouchDevice());
        world->Install(std::make_unique<Clock>());
        world->Install(std::make_unique<Random>(seed));
        world->Install(std::make_unique<Preferences>(std::move(store).Value()));
        InstallStandardServices(*world);

        auto lib = ContentLibrary::Open(options.content);
        if (!lib) return Fail(2, lib.Message());
        contentLibrary = &world->Install(std::move(lib).Value());
        world->SetSceneSource(contentLibrary);

        // The network services: real HTTPS, the cloud over it, analytics into the data folder.
        auto settings = LoadCloudSettings(*contentLibrary);
        if (!settings) return Fail(2, settings.Message());
        std::string caBundle = options.cloudCaBundle;
        if (caBundle.empty() && settings.Value()) caBundle = settings.Value()->caBundle;
        world->Install<HttpClient>(std::make_unique<CurlHttpClient>(CurlHttpClient::Options{caBundle}))
            .SetRecording(false);
        auto& cloud = world->Install<CloudBackend>(std::make_unique<RestCloudBackend>(caBundle));
        cloud.SetRecording(false);
        ApplyCloudSettings(cloud, settings.Value());
        if (!options.cloudUrl.empty()) {
            CloudAppOptions app = cloud.DefaultApp()->Options();
            app.databaseUrl = options.cloudUrl;
            cloud.SetDefaultOptions(app);
        }
        std::filesystem::path dataFolder = options.dataFolder.empty() ? DefaultDataDirectory() : options.dataFolder;
        if (auto analytics = FileAnalytics::Open(dataFolder / "analytics.jsonl"))
            world->Install<AnalyticsService>(std::move(analytics).Value());
        else
            Log::Warning(analytics.Message());
    }
    Screen& screen = Screen::Current();
    window.UpdateScreen(screen);
    SdlInput& input = world->Find<SdlInputHolder>()->source;
    if (mixer) AudioSystem::Current().SetBackend(std::move(mixer));
    AudioSystem::Current().SetRecording(false);

    // A source folder lacks the sounds and pictures the build makes: take them from the built one.
    if (!SameFolder(options.content, sim::DefaultContentFolder()))
        contentLibrary->SetGeneratedFolder(sim::DefaultContentFolder());
    auto loaded = options.scene.empty() ? world->LoadSceneNow(0) : world->LoadSceneNow(options.scene);
    if (!loaded) return Fail(2, loaded.Message());
    std::unique_ptr<watch::SceneReloader> reloader;
    if (options.watch) reloader = std::make_unique<watch::SceneReloader>(*world, *contentLibrary);
    // Said once on screen, as in the log, while saves fail: what the player wins now is kept
    // only until the game closes, unless a later save works.
    watch::ReloadBanner saveNotice(*world, "Save Notice");
    bool saveNoticeGiven = false;
    double saveNoticeUntil = 0.0;
    double nextLook = Seconds();

    const double start = Seconds();
    double last = start;
    double nextFrame = start;
    bool quitPushed = false;
    long frames = 0;
    for (;;) {
        // Everything the game keeps is written as it changes, so stopping between frames loses
        // nothing; the store is closed with the world on the way out.
        if (signals.Requested()) break;
        if (options.onFrame) options.onFrame(*world, window);
        if (options.quitAfterSeconds && !quitPushed && Seconds() - start >= *options.quitAfterSeconds) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            quitPushed = true;
        }

        window.UpdateScreen(screen);
        SyncViewport(window, input, screen);
        bool quit = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (window.EndsRun(event)) quit = true;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                SyncViewport(window, input, screen);
            input.Feed(event);
        }
        // Everything the game keeps is written as it changes, so closing needs no saving; a
        // window that went away under the program (its display gone) ends the run the same way.
        if (quit || window.IsGone()) break;

        window.UpdateScreen(screen);
        double now = Seconds();
        const float seconds = static_cast<float>(now - last);
        if (recorder) recorder->BeginFrame(seconds, screen, window.Width(), window.Height());
        world->Step(seconds);
        if (reloader) {
            reloader->AfterFrame();
            // Four looks a second at a handful of file times.
            if (now >= nextLook) {
                nextLook = now + 0.25;
                const int before = reloader->Reloads();
                std::string error = reloader->Poll();
                if (!error.empty()) {
                    std::fprintf(stderr, "spyglass: reload failed, the scene stays as it was: %s\n", error.c_str());
                    window.SetTitle("Spyglass: reload failed: " + error);
                } else if (reloader->Reloads() != before) {
                    std::fprintf(stderr, "spyglass: reloaded %s\n", world->ActiveScene()->Name().c_str());
                    window.SetTitle("Spyglass");
                }
            }
        }
        last = now;
        if (Prefs().SavesFailing() && !saveNoticeGiven) {
            saveNotice.Show("Progress cannot be saved (no room on the disk, or the store cannot be written); play goes "
                            "on, and it is saved as soon as that works again");
            saveNoticeGiven = true;
            saveNoticeUntil = now + 10.0;
        } else if (saveNoticeGiven && (!Prefs().SavesFailing() || now >= saveNoticeUntil)) {
            saveNotice.Hide();
            if (!Prefs().SavesFailing()) saveNoticeGiven = false;
        }
        if (window.IsGone()) break;
        // A resolution requested in this frame's scene start sizes this frame already.
        window.UpdateScreen(screen);
        int renderWidth = 0, renderHeight = 0;
        screen.RenderSize(renderWidth, renderHeight);
        output.Present(*renderer.Value(), *world, renderWidth, renderHeight, window.DrawableWidth(),
                       window.DrawableHeight());
        if (options.onDrawn) options.onDrawn(*world, window);
        window.Swap();
        if (options.frameLimit && ++frames >= *options.frameLimit) break;

        double period = 1.0 / window.RefreshRate();
        if (int fps = world->Time().TargetFrameRate(); fps > 0) period = 1.0 / fps;
        // Some drivers accept a swap interval and never wait (offscreen ones, hidden windows):
        // a ceiling of twice the refresh keeps them from spinning, and never slows real vsync.
        else if (window.HasVsync() && !window.IsHidden())
            period *= 0.5;
        now = Seconds();
        nextFrame += period;
        // After a stall, pace from now instead of rushing frames out to catch up.
        if (nextFrame < now - period)
            nextFrame = now;
        else if (nextFrame > now)
            SDL_Delay(static_cast<Uint32>((nextFrame - now) * 1000.0));
    }
    if (recorder) {
        json scenario = recorder->Scenario(sim::PreferencesJson(Prefs()), sim::LogJson(sessionLog->Lines()));
        if (auto written = record::SessionRecorder::Write(options.recordFile, scenario); !written)
            return Fail(2, written.Message());
        std::fprintf(stderr, "spyglass: recorded %zu frames into %s\n", recorder->FrameCount(),
                     options.recordFile.string().c_str());
    }
    return 0;
}

} // namespace spy
