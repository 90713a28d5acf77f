#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"

namespace Scripts::Core::Main::System {

/// The tooltip bubble of a target list view: placed next to the clicked icon, shows one text,
/// and hides when clicked. Its object also carries an animator, restarted on every placing.
class DialogToast : public spy::Component {
    SPY_TYPE_NAMED(DialogToast, spy::Component, "Scripts.Core.Main.System.DialogToast")

    /// The bubble's text.
    spy::Handle<spy::TextLabel> dialogText;
    /// The bubble's home parent; none: the parent it had on creation.
    spy::Handle<spy::SceneObject> OriginalTransform;
    /// The bubble's anchored position relative to the clicked icon's rectangle, canvas units.
    spy::Vec2 AnchorPosition{0.0f};

    /// Shows `dialog` next to `objTransform` and plays the bubble's animation from its start.
    void Initialize(std::string dialog, spy::SceneObject* objTransform);
    /// Disables the animator on the bubble's object; for the content to bind.
    void DisableAnimator();

protected:
    void OnCreate() override;
    void OnUIClick(const spy::PointerEvent& event) override;

private:
    void RememberHome();

    spy::Handle<spy::SceneObject> creationParent;
    bool homeKnown = false;
};

} // namespace Scripts::Core::Main::System
