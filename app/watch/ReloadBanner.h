#pragma once

#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace spy {
class SceneObject;
class TextLabel;
class World;
} // namespace spy

namespace spy::watch {

/// The line `spyglass play --watch` shows over the game while the last reload failed: a dark
/// plate across the top of the screen with the error on it, on a canvas of its own above every
/// other and drawn by the normal renderer. It takes no taps: what lies below stays playable.
/// The banner's objects live in the world's persistent scene, made at the first Show and kept,
/// inactive, while hidden.
class ReloadBanner {
public:
    /// Name of the banner's root object.
    static constexpr std::string_view kObjectName = "Reload Banner";
    /// Order among canvases: above the game's UI and the advert banner.
    static constexpr int kSortingOrder = 1000;

    /// `objectName` names the banner's root, so other one-line notices (progress that cannot be
    /// saved) can use a banner of their own.
    explicit ReloadBanner(World& world, std::string_view objectName = kObjectName);

    /// Shows `line` (one line: a longer one is cut at the right edge of the screen).
    void Show(std::string_view line);
    /// Takes the banner off the screen; nothing when it is not shown.
    void Hide();
    /// Whether the banner is on the screen.
    bool IsShown() const;
    /// The text the banner shows or last showed; empty before the first Show.
    std::string Text() const;

private:
    void Build();

    World& m_world;
    std::string m_objectName;
    Handle<SceneObject> m_root;
    Handle<TextLabel> m_label;
};

} // namespace spy::watch
