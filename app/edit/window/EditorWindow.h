#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace spy {
class SdlWindow;
}

namespace spy::edit {

class Editor;

/// How the level editor's window opens.
struct EditorOptions {
    /// The content folder (the one holding scenes.json).
    std::filesystem::path content;
    /// The scene file to edit, under the content's scenes folder.
    std::filesystem::path scene;
    /// Window size in window coordinates.
    int width = 1280;
    int height = 720;
    /// Stops after this many frames, as if the window had been closed (unsaved changes are kept
    /// in memory only: nothing is written).
    std::optional<long> frameLimit;
    /// The command that checks the content after each save, its findings listed in the editor;
    /// "spyglass" first stands for the running program. Empty checks nothing.
    std::vector<std::string> checkCommand;
    /// Called at the start of every frame, before its events are read: tests push SDL events
    /// and look at the editor here.
    std::function<void(Editor&, SdlWindow&)> onFrame;
    /// Called when a frame is drawn, before it is shown: tests read its pixels here.
    std::function<void(Editor&, SdlWindow&)> onDrawn;
};

/// Runs the level editor in a window until it is closed. Returns 0 when it closed, 1 when the
/// window or OpenGL cannot be had, 2 for a scene that does not load (one line on stderr).
int RunEditor(const EditorOptions& options);

} // namespace spy::edit
