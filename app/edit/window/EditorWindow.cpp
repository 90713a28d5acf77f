/*
 * Opens the window, the renderer and a world with an in-memory store, then runs the editor's frame
 * loop until it is done. Each frame goes in a fixed order: screen and input areas, SDL events, the
 * editor's update, drawing, the swap, and a wait that holds the pace. The editor keeps references
 * to the window, the world, the library and the input, so it is declared after them and destroyed
 * first. A failure during setup prints one line and returns its exit code before the loop starts.
 */
#include "app/edit/window/EditorWindow.h"

#include <cstdio>
#include <memory>

#include <SDL.h>
#include <unistd.h>

#include "app/edit/EditSession.h"
#include "app/edit/window/Editor.h"
#include "app/sim/ScenarioRunner.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl_gl/GlRenderer.h"
#include "engine/backends/sdl_gl/ScaledOutput.h"
#include "engine/backends/sdl_gl/SdlInput.h"
#include "engine/backends/sdl_gl/SdlWindow.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/render/Screen.h"

namespace spy::edit {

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

int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "spyglass edit: %s\n", message.c_str());
    return code;
}

/// The running program, which `spyglass check` is a command of.
std::string OwnProgram()
{
    char path[4096];
    // The link's text comes back without a terminating zero, so the string is built from the
    // returned length. On failure the plain name is used instead.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string("spyglass");
}

} // namespace

int RunEditor(const EditorOptions& options)
{
    RegisterEngineContent();
    auto opened = SdlWindow::Open("Spyglass editor", options.width, options.height);
    if (!opened) return Fail(1, opened.Message());
    SdlWindow& window = *opened.Value();
    auto renderer = GlRenderer::Create();
    if (!renderer) return Fail(1, renderer.Message());
    ScaledOutput output;

    // The editor's world never touches a player's data: its store is in memory, and a play-test
    // starts it empty.
    HeadlessConfig config;
    config.content = options.content;
    config.screenWidth = window.DrawableWidth();
    config.screenHeight = window.DrawableHeight();
    auto made = CreateHeadlessWorld(std::move(config));
    if (!made) return Fail(2, made.Message());
    World& world = *made.Value().world;
    ContentLibrary& library = *made.Value().content;
    world.Time().SetMode(StepMode::RealTime);
    world.SetEditMode(true);
    // The world owns the holder, so this reference and the pointer given to the input state are
    // good only while the world lives.
    SdlInput& input = world.Install(std::make_unique<SdlInputHolder>()).source;
    InputState::Current().SetSource(&input);
    InputState::Current().SetMouseDriven(true);
    std::error_code ec;
    const std::filesystem::path built = sim::DefaultContentFolder();
    // The generated folder is added only when it exists and is not the very folder being edited.
    // The error code overloads answer false for a path that cannot be compared, instead of
    // throwing.
    if (!std::filesystem::equivalent(options.content, built, ec) && std::filesystem::is_directory(built, ec))
        library.SetGeneratedFolder(built);

    auto session = EditSession::Open(library, options.scene);
    if (!session) return Fail(2, session.Message());
    Editor::Options editorOptions;
    editorOptions.checkCommand = options.checkCommand;
    // The empty test must come first, since front() on an empty command is undefined.
    if (!options.checkCommand.empty() && options.checkCommand.front() == "spyglass")
        editorOptions.checkCommand.front() = OwnProgram();
    Editor editor(window, world, library, input, std::move(session).Value(), editorOptions);

    Screen& screen = Screen::Current();
    double last = Seconds();
    double nextFrame = last;
    long frames = 0;
    while (!editor.Done()) {
        if (options.onFrame) options.onFrame(editor, window);
        window.UpdateScreen(screen);
        // Set before the events are read, so that pointer positions of this frame are mapped with
        // the current window size and picture area.
        input.SetViewport(window.Width(), window.Height(), window.DrawableWidth(), window.DrawableHeight());
        input.SetTargetArea(
            ScaledOutput::FitArea(screen.Width(), screen.Height(), window.DrawableWidth(), window.DrawableHeight()),
            screen.Width(), screen.Height());
        SDL_Event event;
        while (SDL_PollEvent(&event)) editor.HandleEvent(event);
        if (window.IsGone()) break;
        const double now = Seconds();
        // The times are subtracted as doubles and only the small difference becomes a float, which
        // keeps its precision however long the program runs.
        editor.Update(static_cast<float>(now - last));
        last = now;
        // Events or the update may have changed the size, so the screen is read again before the
        // render size is taken from it.
        window.UpdateScreen(screen);
        int renderWidth = 0, renderHeight = 0;
        screen.RenderSize(renderWidth, renderHeight);
        output.Present(*renderer.Value(), world, renderWidth, renderHeight, window.DrawableWidth(),
                       window.DrawableHeight());
        if (options.onDrawn) options.onDrawn(editor, window);
        window.Swap();
        if (options.frameLimit && ++frames >= *options.frameLimit) break;
        // About sixty frames a second; the editor has no reason to spin faster.
        const double period = 1.0 / 60.0;
        // The target advances by whole periods rather than from the actual time, so the
        // milliseconds cut off by SDL_Delay do not add up. A frame 10 ms late skips the wait and
        // the next can catch up; one 50 ms late moves the target to now, so no burst of frames
        // follows.
        nextFrame += period;
        const double after = Seconds();
        if (nextFrame < after - period)
            nextFrame = after;
        else if (nextFrame > after)
            SDL_Delay(static_cast<Uint32>((nextFrame - after) * 1000.0));
    }
    return 0;
}

} // namespace spy::edit
