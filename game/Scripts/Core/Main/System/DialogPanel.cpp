/*
 * Steps through a list of dialog lines, one per call, choosing the list by the current language.
 * On start it indexes the content by language key, hooks the button to the step operation and
 * either shows the first line or hides the panel. Each step restarts the panel's animation and
 * sound, then shows a line or finishes; one index is shared by all languages, so a language change
 * continues at the same position.
 */
#include "game/Scripts/Core/Main/System/DialogPanel.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"

namespace Scripts::Core::Main::System {

using Model::GlobalSetting;

SPY_DEFINE_TYPE(DialogPanel)
{
    t.Field<&DialogPanel::MainDialogPanel>("MainDialogPanel");
    t.Field<&DialogPanel::BlurBackgroundImage>("BlurBackgroundImage");
    t.Field<&DialogPanel::CharacterImage>("CharacterImage");
    t.Field<&DialogPanel::DialogAnimator>("DialogAnimator");
    t.Field<&DialogPanel::DialogAudio>("DialogAudio");
    t.Field<&DialogPanel::DialogText>("DialogText");
    t.Field<&DialogPanel::DialogBtn>("DialogBtn");
    t.Field<&DialogPanel::IsPlayOnStart>("IsPlayOnStart");
    t.Field<&DialogPanel::DialogStartEvent>("DialogStartEvent");
    t.Field<&DialogPanel::DialogEndEvent>("DialogEndEvent");
    t.Field<&DialogPanel::DialogContent>("DialogContent");
    t.State<&DialogPanel::CurrentDialogIndex>("CurrentDialogIndex");
    t.Operation<&DialogPanel::PlayDialog>("PlayDialog");
}

void DialogPanel::OnStart()
{
    // The index must exist before PlayDialog below, which looks up the language in it.
    BuildDictionary();
    if (spy::Button* button = DialogBtn.Get())
        button->onClick.AddListener<&DialogPanel::PlayDialog>(this);
    else
        spy::Log::Error(fmt::format("DialogPanel on \"{}\": DialogBtn is not set", Owner().Path()));
    if (IsPlayOnStart) {
        if (spy::SceneObject* panel = MainDialogPanel.Get()) panel->SetActive(true);
        PlayDialog();
    } else if (spy::SceneObject* panel = MainDialogPanel.Get()) {
        panel->SetActive(false);
    }
}

void DialogPanel::BuildDictionary()
{
    // The map stores positions in DialogContent and is built only on start, so reordering the
    // records afterwards would make it point at the wrong ones.
    DialogContentDic.clear();
    for (std::size_t i = 0; i < DialogContent.size(); ++i)
        DialogContentDic.try_emplace(DialogContent[i].LanguageKey, i);
}

void DialogPanel::PlayDialog()
{
    // A press from the dialog's own events would show the same line again, without end.
    if (playing) {
        spy::Log::Warning(fmt::format(
            "DialogPanel on \"{}\": PlayDialog from one of the dialog's own events is ignored", Owner().Path()));
        return;
    }
    // The flag spans the whole step because the events are raised inside it, before the index
    // advances. ShowNextLine's early returns also come back here, so the flag is cleared after
    // them too.
    playing = true;
    ShowNextLine();
    playing = false;
}

void DialogPanel::ShowNextLine()
{
    // Panel, animation and sound start before the line is looked up, so they also run for a press
    // that ends the dialog or finds no language.
    if (spy::SceneObject* panel = MainDialogPanel.Get()) panel->SetActive(true);
    if (spy::Animator* animator = DialogAnimator.Get()) {
        animator->Owner().SetActive(true);
        animator->Play(0);
    }
    if (spy::AudioSource* audio = DialogAudio.Get()) audio->Play();

    const std::string& language = GlobalSetting::CurrentLanguage;
    auto found = DialogContentDic.find(language);
    if (found == DialogContentDic.end()) {
        spy::Log::Error(fmt::format("DialogPanel on \"{}\": DialogContent has no lines for the language \"{}\"",
                                    Owner().Path(), language));
        return;
    }
    std::vector<Model::DialogListModel>& lines = DialogContent[found->second].Value;
    // With three lines, indexes 0 to 2 are shown and the fourth press ends the dialog. An empty
    // list ends it on the first press without DialogStartEvent. A negative index would turn into a
    // huge unsigned value and end it as well.
    if (static_cast<std::size_t>(CurrentDialogIndex) >= lines.size()) {
        DialogEnd();
        return;
    }
    Model::DialogListModel& line = lines[static_cast<std::size_t>(CurrentDialogIndex)];
    if (spy::UIImage* image = CharacterImage.Get()) image->sprite = line.CharacterSprite;
    if (spy::TextLabel* text = DialogText.Get()) text->SetText(line.Value);
    line.Event.Invoke();
    if (CurrentDialogIndex == 0) DialogStartEvent.Invoke();
    // Advancing after the events means that handlers reading CurrentIndex still get the position
    // of the line on screen.
    CurrentDialogIndex += 1;
}

void DialogPanel::DialogEnd()
{
    // Undoes the activation made earlier in the same step, and does so before the event, so its
    // handlers find the panel already closed.
    if (spy::SceneObject* panel = MainDialogPanel.Get()) panel->SetActive(false);
    if (spy::TextLabel* text = DialogText.Get()) text->SetText("");
    DialogEndEvent.Invoke();
}

} // namespace Scripts::Core::Main::System
