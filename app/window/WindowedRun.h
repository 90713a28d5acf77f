#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace spy {

class SdlWindow;
class World;

/// How the game runs in a window.
struct WindowedOptions {
    /// The content folder (the one holding scenes.json).
    std::filesystem::path content;
    /// The scene to start in; empty starts the scene at build index 0.
    std::string scene;
    /// Where the preferences store lives (its file is "preferences.db" in it); empty uses
    /// DefaultPreferencesFile().
    std::filesystem::path dataFolder;
    /// The preferences store's file, in place of "preferences.db" in the data folder.
    std::filesystem::path preferencesFile;
    /// The default cloud app's database address, in place of the content's; empty keeps the content's.
    std::string cloudUrl;
    /// The PEM file of certificate authorities HTTPS trusts, in place of the content's; empty
    /// keeps the content's (and with none there, the system's).
    std::string cloudCaBundle;
    /// Window size in window coordinates; 0 × 0 picks a default that fits the desktop (see
    /// PlaceWindow). The window, as the player resizes it, is the screen the game lays out for.
    int width = 0;
    int height = 0;
    /// Stops after this many frames, as if the window had been closed.
    std::optional<long> frameLimit;
    /// Asks the window to close (an SDL_QUIT event) after this many real seconds.
    std::optional<double> quitAfterSeconds;
    /// Records the session into this scenario file when the window closes (see docs/tools.md):
    /// the world then runs as a scenario's does (a seeded generator, a device clock that
    /// advances with the frames, the scripted cloud and HTTP), so `spyglass sim` replays it.
    std::filesystem::path recordFile;
    /// Reloads the active scene in place when one of its files changes (see docs/tools.md); a
    /// reload that fails shows its error over the game, in the title bar and on stderr, and the
    /// scene stays.
    bool watch = false;
    /// Draws the scene light's shadows (true, `--quality high`) or leaves them out (`--quality low`).
    bool shadows = true;
    /// Called at the start of every frame, before that frame's events are read: tests push
    /// SDL events and look at the world here.
    std::function<void(World&, SdlWindow&)> onFrame;
    /// Called once a frame is drawn into the window, before it is shown: tests read its pixels
    /// here (the window's framebuffer is bound).
    std::function<void(World&, SdlWindow&)> onDrawn;
};

/// Runs the game in a window until it is closed: real-time frames paced by the target frame
/// rate (or vsync), input from the mouse and touch screen, sound when there is a device.
/// SIGTERM and SIGINT end the run between two frames, like closing the window.
/// Returns 0 when the window closed or the frame limit was reached; on an error it writes one
/// line to stderr and returns 1 (no window or OpenGL, no preferences store) or 2 (bad content, a
/// recording that cannot be written).
int RunWindowed(const WindowedOptions& options);

} // namespace spy
