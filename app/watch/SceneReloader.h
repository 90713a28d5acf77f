#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/watch/ReloadBanner.h"
#include "engine/core/Math.h"

namespace spy {
class ContentLibrary;
class World;
} // namespace spy

namespace spy::watch {

/// Live reload for `spyglass play --watch`: watches the files the active scene is made of (its
/// scene file and the blueprint files it copies, through blueprints that copy others) and, when
/// one changes, loads the scene again in place. The camera keeps its pose (its transform and
/// the controllers' run-time state); the preferences store and everything outside the scene stay.
/// A file that no longer loads leaves the running scene as it was, and its error shows on a
/// banner over the game until a reload works (or another scene starts).
class SceneReloader {
public:
    SceneReloader(World& world, ContentLibrary& content);

    /// Looks at the watched files' times and sizes (after a scene change, starts watching the
    /// new scene's); reloads when one changed. Returns the error line of a reload that failed,
    /// or empty. Cheap enough for every few frames.
    std::string Poll();
    /// Reloads the active scene now; the error line, or empty.
    std::string Reload();
    /// After each frame: the first frame of a reloaded scene has run its start hooks, which put
    /// the camera controllers at their starting pose; this puts the saved pose back.
    void AfterFrame();

    const std::vector<std::filesystem::path>& WatchedFiles() const { return m_files; }
    /// Reloads done so far.
    int Reloads() const { return m_reloads; }
    /// The line over the game while the last reload failed.
    const ReloadBanner& Banner() const { return m_banner; }

private:
    struct Stamp {
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool exists = false;
    };
    /// The camera's pose, and the run-time values of its components' simple state fields.
    struct SavedField {
        std::string component, field;
        std::vector<std::uint8_t> bytes;
    };
    struct CameraPose {
        bool valid = false;
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float orthographicSize = 0.0f;
        std::vector<SavedField> fields;
    };

    void Watch();
    /// Shows the error on the banner and hands it back.
    std::string Failed(std::string error);
    Stamp StampOf(const std::filesystem::path& file) const;
    CameraPose SavePose() const;
    void RestoreTransform(const CameraPose& pose) const;
    void RestoreFields(const CameraPose& pose) const;

    World& m_world;
    ContentLibrary& m_content;
    std::string m_scene;
    std::vector<std::filesystem::path> m_files;
    /// Content paths of the watched blueprint files, for the library to read them again.
    std::vector<std::string> m_blueprints;
    std::vector<Stamp> m_stamps;
    CameraPose m_pending;
    int m_reloads = 0;
    ReloadBanner m_banner;
};

} // namespace spy::watch
