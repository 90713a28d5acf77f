#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/UIEvent.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "game/Scripts/Core/Model/DialogListModel.h"
#include "game/Scripts/Core/Model/MultiDialogTextListModel.h"

namespace Scripts::Core::Main::System {

/// Plays a dialog sequence once: each press of DialogBtn shows the next line (the speaker's
/// picture and the text) in the current language, read afresh at every press; the press after
/// the last line closes the panel. The index is never reset, so every later press reopens and
/// closes the panel at once and raises DialogEndEvent again.
class DialogPanel : public spy::Component {
    SPY_TYPE_NAMED(DialogPanel, spy::Component, "Scripts.Core.Main.System.DialogPanel")

    /// The panel's root.
    spy::Handle<spy::SceneObject> MainDialogPanel;
    /// The panel's background; not read by the code.
    spy::Handle<spy::UIImage> BlurBackgroundImage;
    /// Shows the speaker's picture.
    spy::Handle<spy::UIImage> CharacterImage;
    /// The panel's animation, sent its default state at every press.
    spy::Handle<spy::Animator> DialogAnimator;
    /// Played at every press.
    spy::Handle<spy::AudioSource> DialogAudio;
    /// Shows the line's text.
    spy::Handle<spy::TextLabel> DialogText;
    /// Advances the dialog; required.
    spy::Handle<spy::Button> DialogBtn;
    /// Opens the panel on the first line on start; default true.
    bool IsPlayOnStart = true;
    /// Raised when the first line is shown, after the line's own event.
    spy::UIEvent<> DialogStartEvent;
    /// Raised whenever a press finds no line left.
    spy::UIEvent<> DialogEndEvent;
    /// The dialog per language: a language key and its lines. Every language the player can
    /// choose needs one; for a key given twice the first record counts.
    std::vector<Model::MultiDialogTextListModel> DialogContent;

    /// Shows the next line, or ends the dialog when none is left.
    void PlayDialog();
    /// The position of the next line to show.
    std::int32_t CurrentIndex() const { return CurrentDialogIndex; }

protected:
    void OnStart() override;

private:
    void ShowNextLine();
    void DialogEnd();
    void BuildDictionary();

    /// Language key to the index of its record in DialogContent.
    std::map<std::string, std::size_t, std::less<>> DialogContentDic;
    std::int32_t CurrentDialogIndex = 0;
    bool playing = false;
};

} // namespace Scripts::Core::Main::System
