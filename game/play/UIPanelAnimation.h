#pragma once

#include <string>

#include "engine/animation/AnimationPlayer.h"
#include "engine/core/Component.h"

/// Opens and closes a UI panel with its clip (played forwards to open, backwards to close)
/// and keeps at most one such panel open across the whole game.
class UIPanelAnimation : public spy::Component {
    SPY_TYPE(UIPanelAnimation, spy::Component)

    /// Plays the open/close clip; defaults to the player on the panel's own object.
    spy::Handle<spy::AnimationPlayer> anim;
    /// The clip, authored as the opening motion.
    std::string animationClipName = "OpenClose";
    /// Playback rate; 0 or less is taken as 1 (with a warning).
    float animationSpeed = 1.0f;
    /// Deactivate the panel when it has closed.
    bool disableOnClose = true;

    /// The one panel that counts as open, from the end of its opening; none otherwise.
    static spy::Handle<UIPanelAnimation> currentlyOpenPanel;

    /// Closes if open, else opens.
    void TogglePanel();
    /// Opens this panel, closing the one that is open.
    void OpenPanel();
    /// Plays the clip backwards and finishes the close at its end.
    void ClosePanel();
    bool IsOpen() const { return isOpen; }

    /// Closes a panel that is shown: with its UIPanelAnimation if it has one, else by
    /// deactivating it. Nothing for none or a hidden panel.
    static void ClosePanelOf(spy::SceneObject* panel);

protected:
    void OnCreate() override;

private:
    void PlayAnimation(float speed);
    void FinishOpening();
    void FinishClosing();
    /// The clip's length, or a negative value when there is no player or clip to play.
    float ClipLength() const;
    float Speed();

    bool isOpen = false;
    bool m_warnedSpeed = false;
};
