/*
 * Plays a small two-language dialog in a test scene and checks what the player would see and hear
 * after each step. Nested helpers build the scene as JSON, a test may replace some of the panel's
 * fields, and a fixture writes the asset files before it starts the scene. Tests then move the
 * dialog on by pressing its button or by calling PlayDialog, and read back the text, picture,
 * visibility, sounds and the calls recorded by a probe object. The current language is set through
 * GlobalSetting, outside the fixture, and the line index carries over when it changes.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "game/Scripts/Core/Main/System/DialogPanel.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"
#include "tests/Scripts/FrameworkKit.h"

using nlohmann::json;
using Scripts::Core::Main::System::DialogPanel;
using Scripts::Core::Model::GlobalSetting;

namespace {

// Builds an event record aimed at the probe, which records the operation and its argument as one
// string: Poke("Say", "start") is later read back as "Say start".
json Poke(const char* operation, json arg = nullptr)
{
    json l = {{"object", "Probe"}, {"component", "Probe"}, {"operation", operation}};
    // Without an argument the key is left out altogether instead of being stored as null.
    if (!arg.is_null()) l["arg"] = arg;
    return l;
}

/// One line: the speaker's picture, the text, and an event that tells the probe its number.
json Line(const char* speaker, const char* text, int number)
{
    // The explicit json::array keeps a single event wrapped in a list; bare braces around one json
    // value can be taken as a copy of that value.
    return {{"CharacterSprite", std::string("pictures/") + speaker},
            {"Value", text},
            {"Event", json::array({Poke("SetNumber", number)})}};
}

json Content(const char* key, json lines) { return {{"LanguageKey", key}, {"Value", std::move(lines)}}; }

/// Three English lines and two Russian ones, each line's event numbered 1, 2, 3 (English) or
/// 11, 12 (Russian).
json TwoLanguages()
{
    // English must stay first, since a test edits its lines through content[0]. Its extra third
    // line is what lets a switch to Russian run past the end of the list.
    return json::array({Content("English", json::array({Line("Captain", "Ahoy!", 1), Line("Girl", "Hello.", 2),
                                                        Line("Captain", "Find my things.", 3)})),
                        Content("Русский", json::array({Line("Captain", "Эй!", 11), Line("Girl", "Привет.", 12)}))});
}

/// The dialog's component on "Dialogs", its panel "Canvas/Dialog" with the speaker's picture,
/// the text, the button and an audio source, and the animator on "Canvas/Dialog/Portrait",
/// whose object the content leaves inactive.
json DialogScene(json fields)
{
    json panel = {
        {"type", "DialogPanel"},
        {"MainDialogPanel", "Canvas/Dialog"},
        {"CharacterImage", "Canvas/Dialog/Character"},
        {"DialogAnimator", "Canvas/Dialog/Portrait"},
        {"DialogAudio", "Canvas/Dialog"},
        {"DialogText", "Canvas/Dialog/Text"},
        {"DialogBtn", "Canvas/Dialog/Button"},
        {"DialogStartEvent", json::array({Poke("Say", "start")})},
        {"DialogEndEvent", json::array({Poke("Say", "end")})},
        {"DialogContent", TwoLanguages()},
    };
    // Replaces whole top-level keys and adds new ones, without merging inside them. A test that
    // passes DialogContent must therefore give the complete list, and a null DialogBtn overwrites
    // the path set above.
    panel.update(fields);
    using spytest::framework::Rect;
    return {
        {"objects",
         {{{"name", "Probe"}, {"components", json::array({{{"type", "Probe"}}})}},
          {{"name", "Dialogs"}, {"components", json::array({panel})}},
          {{"name", "Canvas"},
           {"components", json::array({{{"type", "Canvas"}}})},
           {"children",
            {{{"name", "Dialog"},
              {"components", json::array({Rect(800, 200), {{"type", "AudioSource"}, {"clip", "sounds/tap.wav"}}})},
              {"children",
               {{{"name", "Character"}, {"components", json::array({Rect(100, 100), {{"type", "UIImage"}}})}},
                {{"name", "Text"}, {"components", json::array({Rect(600, 100), {{"type", "TextLabel"}}})}},
                {{"name", "Button"}, {"components", json::array({Rect(800, 200), {{"type", "Button"}}})}},
                {{"name", "Portrait"},
                 {"active", false},
                 {"components",
                  json::array({{{"type", "Animator"},
                                {"states", {{{"name", "Talk"}, {"clip", "anim/Talk"}, {"loop", true}}}}}})}}}}}}}}}}};
}

// Owns a running scene with the dialog in it. The accessors look objects up by path on each call,
// so they show the state at that moment and hold no pointers between steps.
struct Dialog {
    spytest::SceneWorld scene{0.1f};
    explicit Dialog(json fields = json::object())
    {
        // The settings and the assets named by the scene are written before Start, so that they
        // exist by the time the scene refers to them.
        spytest::framework::WriteSettings(scene);
        scene.Bytes("sounds/tap.wav", spytest::framework::SilentWav(0.1f));
        scene.File("pictures/Captain.json", {{"type", "Sprite"}});
        scene.File("pictures/Girl.json", {{"type", "Sprite"}});
        scene.File("anim/Talk.json", {{"type", "AnimationClip"},
                                      {"length", 0.5},
                                      {"curves", {{{"property", "localScale"}, {"keys", {{0, 1}, {0.5, 1.1}}}}}}});
        scene.Start(DialogScene(std::move(fields)));
        // One frame lets a dialog that plays on start show its first line before a test looks at
        // it.
        scene.Frames(1);
    }
    DialogPanel& Panel() { return *scene.Get<DialogPanel>("Dialogs"); }
    // Returns the probe's own list by reference, so that a test can clear it and then compare only
    // the calls of the next step.
    std::vector<std::string>& Calls() { return scene.Get<spytest::Probe>("Probe")->calls; }
    std::string Text() { return scene.Get<spy::TextLabel>("Canvas/Dialog/Text")->Text(); }
    std::string Speaker()
    {
        spy::Sprite* s = scene.Get<spy::UIImage>("Canvas/Dialog/Character")->sprite.Get();
        // An image without a sprite gives "none", which keeps a failed comparison readable instead
        // of dereferencing null.
        return s ? s->Path() : "none";
    }
    bool Open() { return scene.Find("Canvas/Dialog")->IsActiveSelf(); }
    /// A press of the panel's button, as the player makes it.
    void Press()
    {
        scene.Get<spy::Button>("Canvas/Dialog/Button")->Click();
        scene.Frames(1);
    }
    int Sounds()
    {
        int n = 0;
        // The comparison adds 1 for a sound played from the panel's own audio source and 0 for one
        // from elsewhere.
        for (const spy::PlayedSound& s : spy::AudioSystem::Current().Played()) n += s.source == "Canvas/Dialog";
        return n;
    }
};

} // namespace

TEST(DialogPanel, EachPressShowsTheNextLineAndThePressAfterTheLastClosesThePanel)
{
    // Starting the scene already shows line one, so the steps below begin at the second line.
    Dialog d;
    EXPECT_TRUE(d.Open()) << "played on start";
    EXPECT_EQ(d.Text(), "Ahoy!");
    EXPECT_EQ(d.Speaker(), "pictures/Captain");
    EXPECT_EQ(d.Calls(), (std::vector<std::string>{"SetNumber 1", "Say start"})) << "the line's event comes first";
    EXPECT_TRUE(d.scene.Find("Canvas/Dialog/Portrait")->IsActiveSelf()) << "the animator's object is shown";
    EXPECT_EQ(d.scene.Get<spy::Animator>("Canvas/Dialog/Portrait")->CurrentStateInfo().name, "Talk");
    EXPECT_EQ(d.Sounds(), 1);

    struct Step {
        const char* text;
        const char* speaker;
        std::vector<std::string> calls;
        bool open;
        // The index names the line to be shown next, counted from 0: it is 1 after "Ahoy!", 2
        // after "Hello." and 3 after the last line. The closing step clears the text but leaves
        // both the index and the speaker's picture as they were.
        int index;
    } steps[] = {
        {"Hello.", "pictures/Girl", {"SetNumber 2"}, true, 2},
        {"Find my things.", "pictures/Captain", {"SetNumber 3"}, true, 3},
        {"", "pictures/Captain", {"Say end"}, false, 3},
        // Every later press reopens and closes the panel in the same step.
        {"", "pictures/Captain", {"Say end"}, false, 3},
    };
    int press = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(++press);
        // Drops the calls of the previous step, so the comparison below sees this step's events
        // alone.
        d.Calls().clear();
        // Hidden by hand before the step, so the check below proves that the step itself shows the
        // object again, even when it closes the panel. IsActiveSelf reads the object's own flag,
        // which a hidden parent does not change.
        d.scene.Find("Canvas/Dialog/Portrait")->SetActive(false);
        // The third step has closed the panel, and the button of a hidden panel takes no press, so
        // the fourth step calls the operation directly.
        if (press == 4) {
            d.scene.Call("Dialogs", "DialogPanel", "PlayDialog");
            d.scene.Frames(1);
        } else {
            d.Press();
        }
        EXPECT_EQ(d.Text(), s.text);
        EXPECT_EQ(d.Speaker(), s.speaker);
        EXPECT_EQ(d.Calls(), s.calls);
        EXPECT_EQ(d.Open(), s.open);
        EXPECT_EQ(d.Panel().CurrentIndex(), s.index);
        EXPECT_TRUE(d.scene.Find("Canvas/Dialog/Portrait")->IsActiveSelf());
        // The start accounts for one sound and each step adds one, so the count is 5 after the
        // fourth step, the closing ones included.
        EXPECT_EQ(d.Sounds(), 1 + press) << "the audio plays at every step";
    }
}

TEST(DialogPanel, NotPlayedOnStartThePanelStartsClosedAndTheFirstPressOpensItOnLineOne)
{
    Dialog d(json{{"IsPlayOnStart", false}});
    EXPECT_FALSE(d.Open());
    EXPECT_TRUE(d.Calls().empty());
    EXPECT_EQ(d.Sounds(), 0);
    // This press must not move the index either: the direct call below still opens the dialog on
    // "Ahoy!".
    d.Press();
    EXPECT_TRUE(d.Calls().empty()) << "a hidden panel's button takes no press";
    d.scene.Call("Dialogs", "DialogPanel", "PlayDialog");
    // Read without running a frame, because PlayDialog shows the panel and its line within the
    // call.
    EXPECT_TRUE(d.Open());
    EXPECT_EQ(d.Text(), "Ahoy!");
    EXPECT_EQ(d.Calls(), (std::vector<std::string>{"SetNumber 1", "Say start"}));
    d.Press();
    EXPECT_EQ(d.Text(), "Hello.");
}

TEST(DialogPanel, TheLanguageIsReadAtEveryPress)
{
    Dialog d;
    GlobalSetting::ChangeCurrentLanguage("Русский");
    d.Press();
    EXPECT_EQ(d.Text(), "Привет.") << "the second line, in the other language";
    EXPECT_EQ(d.Calls().back(), "SetNumber 12");
    d.Press();
    EXPECT_FALSE(d.Open()) << "the Russian list is shorter: the dialog ends";
    EXPECT_EQ(d.Calls().back(), "Say end");
    EXPECT_EQ(d.Panel().CurrentIndex(), 2);
    GlobalSetting::ChangeCurrentLanguage("English");
    d.scene.Call("Dialogs", "DialogPanel", "PlayDialog");
    EXPECT_EQ(d.Text(), "Find my things.") << "the English list goes on where the index stands";
    EXPECT_TRUE(d.Open());
}

TEST(DialogPanel, AKeyGivenTwiceKeepsItsFirstRecord)
{
    json content = TwoLanguages();
    // The second English record goes between the first one and the Russian one. If it won, the
    // dialog would open on "Not me." and the first press would already close it.
    content.insert(content.begin() + 1, Content("English", json::array({Line("Girl", "Not me.", 9)})));
    Dialog d(json{{"DialogContent", content}});
    d.Press();
    d.Press();
    EXPECT_EQ(d.Text(), "Find my things.");
}

TEST(DialogPanel, ALanguageWithoutLinesLogsItsKeyAndEndsTheStepWithThePanelShown)
{
    // Declared before the dialog, so it also hears the start of the scene; the check for exactly
    // one line then covers the whole test.
    spy::LogCapture log;
    Dialog d;
    GlobalSetting::ChangeCurrentLanguage("Deutsch");
    d.Calls().clear();
    // Hidden first, so that finding the panel open afterwards shows that the failed step opened it
    // before it looked for the lines.
    d.scene.Find("Canvas/Dialog")->SetActive(false);
    d.scene.Call("Dialogs", "DialogPanel", "PlayDialog");
    EXPECT_EQ(log.Count(spy::LogLevel::Error,
                        "DialogPanel on \"Dialogs\": DialogContent has no lines for the language \"Deutsch\""),
              1u);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(d.Open()) << "the panel was shown";
    EXPECT_EQ(d.Sounds(), 2) << "and the audio started";
    EXPECT_EQ(d.Panel().CurrentIndex(), 1) << "the index is unchanged";
    EXPECT_EQ(d.Text(), "Ahoy!");
    // The calls were cleared after the start, so an empty list means that neither a line's event
    // nor the start or end event was raised by the failed step.
    EXPECT_TRUE(d.Calls().empty());

    GlobalSetting::ChangeCurrentLanguage("English");
    d.Press();
    EXPECT_EQ(d.Text(), "Hello.") << "the next press in a known language goes on";
}

TEST(DialogPanel, BadWiringIsReportedAndThePanelGoesOn)
{
    {
        spy::LogCapture log;
        Dialog d(json{{"DialogBtn", nullptr}});
        // The missing button is reported while the scene starts, which is why the capture has to
        // exist before the dialog does.
        EXPECT_EQ(log.Count(spy::LogLevel::Error, "DialogPanel on \"Dialogs\": DialogBtn is not set"), 1u);
        EXPECT_EQ(d.Text(), "Ahoy!") << "played on start all the same";
    }
    {
        // A line whose event presses again would show itself without end.
        spy::LogCapture log;
        json content = TwoLanguages();
        // Adds a PlayDialog call to the second English line, after its SetNumber event. The start
        // shows line one, so the nested call happens during the first press.
        content[0]["Value"][1]["Event"].push_back(
            {{"object", "Dialogs"}, {"component", "DialogPanel"}, {"operation", "PlayDialog"}});
        Dialog d(json{{"DialogContent", content}});
        d.Press();
        EXPECT_EQ(d.Text(), "Hello.");
        // An index of 2 shows that the nested call did not advance the dialog; had it been obeyed,
        // "Find my things." would be showing with the index at 3.
        EXPECT_EQ(d.Panel().CurrentIndex(), 2);
        EXPECT_EQ(log.Count(spy::LogLevel::Warning,
                            "DialogPanel on \"Dialogs\": PlayDialog from one of the dialog's own events is ignored"),
                  1u);
    }
}
