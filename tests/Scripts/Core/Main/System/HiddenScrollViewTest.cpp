/*
 * Checks the list of hidden targets on screen: which icons it holds, what their counts say, and
 * which tooltip a click shows in the bubble beside the icon. ListLevel starts a level of three
 * targets, and the tests click icons, tap targets or switch the view, then read the result from
 * the scene. A find shortens the list, resets the counts and starts the tooltip cycle over, so the
 * order of clicks and finds matters in nearly every test. The last two tests write their own
 * animation clips to follow the timing of bubble, panel and icons.
 */
#include <set>

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "game/Scripts/Core/Main/System/DialogToast.h"
#include "game/Scripts/Core/Main/System/HiddenObjUI.h"
#include "game/Scripts/Core/Main/System/HiddenScrollView.h"
#include "game/Scripts/Core/Main/System/LevelManager.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"
#include "tests/Scripts/FrameworkKit.h"
#include "tests/support/TestTypes.h"

using namespace Scripts::Core::Main::System;
using namespace spytest::framework;
using nlohmann::json;
using Scripts::Core::Model::GlobalSetting;

namespace {

/// A level of three targets: Cup (no tooltips), Book and Ball with tooltips of the given rule.
struct ListLevel {
    // One frame lasts 0.1 seconds, so the tests can count frames against clip lengths.
    spytest::SceneWorld scene{0.1f};
    explicit ListLevel(const char* rule = "Incremental", const char* scrollType = "Horizontal",
                       json bookTexts = json::array({"A", "B", "C"}))
    {
        // The settings and level files must be in place before the scene starts, since the level
        // is built from them.
        WriteSettings(scene);
        WriteLevelFiles(scene);
        json tips = {{"EnableTooltip", true},
                     {"TooltipsType", rule},
                     {"Tooltips", json::array({{{"LanguageKey", "English"}, {"Value", bookTexts}},
                                               {{"LanguageKey", "Русский"}, {"Value", {"Книга"}}}})}};
        // Ball takes over Book's rule but has a single English text and none in Russian. That gap
        // is what the language test relies on. The pictures are set after the copy, so each target
        // keeps its own.
        json ballTips = tips;
        ballTips["Tooltips"] = json::array({{{"LanguageKey", "English"}, {"Value", {"Round"}}}});
        ballTips["UISprite"] = "pictures/Ball";
        tips["UISprite"] = "pictures/Book";
        scene.Start(LevelScene(
            {Target{"Cup", -2, {{"UISprite", "pictures/Cup"}}}, Target{"Book", 0, tips}, Target{"Ball", 2, ballTips}},
            {{"UIScrollType", scrollType}}));
        // A probe that hears the level's UI-click event.
        scene.Find("Manager")->AdoptChild(spy::SceneObject::CreateDetached("Probe"));
        scene.Frames(1);
    }
    // Asks the level each time instead of remembering the constructor's argument, so the helpers
    // below look at the other view once the toggle button has been clicked.
    std::string View()
    {
        return scene.Get<LevelManager>("Manager")->UIScrollType == Scripts::Core::Model::UIScrollType::Vertical
                   ? "Vertical"
                   : "Horizontal";
    }
    // A destroyed icon remains a child of the content until the frame ends. Leaving such icons out
    // gives the list as it will be.
    std::vector<spy::SceneObject*> Icons()
    {
        std::vector<spy::SceneObject*> out;
        spy::SceneObject* content = scene.Find("Canvas/" + View() + "/Content");
        for (std::size_t i = 0; i < content->ChildCount(); ++i)
            if (!content->Child(i)->IsDestroying()) out.push_back(content->Child(i));
        return out;
    }
    // Looks an icon up by its picture, since its place in the list changes with each find. Returns
    // null when the target has no icon any more.
    spy::SceneObject* Icon(const std::string& picture)
    {
        for (spy::SceneObject* icon : Icons())
            if (icon->FindPath("Picture")->GetComponent<spy::UIImage>()->sprite->Path() == "pictures/" + picture)
                return icon;
        return nullptr;
    }
    void ClickIcon(const std::string& picture)
    {
        spy::SceneObject* icon = Icon(picture);
        // A failed assertion leaves only this helper; the test that called it goes on.
        ASSERT_NE(icon, nullptr) << picture;
        ASSERT_TRUE(spy::UIEventSystem::ClickObject(*icon));
        scene.Frames(1);
    }
    spy::SceneObject& Toast() { return *scene.Find("Canvas/" + View() + "Toast"); }
    // A hidden bubble still has its last text, so a fixed word stands for it and a test can tell
    // hidden from shown with an old text.
    std::string Shown()
    {
        return Toast().IsActiveSelf() ? Toast().FindPath("Text")->GetComponent<spy::TextLabel>()->Text() : "(hidden)";
    }
    // Gives the text "clicks/targets". The icon must exist, as the result of the lookup is used
    // unchecked.
    std::string Count(const std::string& picture)
    {
        return Icon(picture)->FindPath("Count")->GetComponent<spy::TextLabel>()->Text();
    }
};

} // namespace

TEST(HiddenScrollView, TheListIsRebuiltInTheDictionarysOrderOnEveryFindInBothViews)
{
    for (const char* view : {"Horizontal", "Vertical"}) {
        SCOPED_TRACE(view);
        ListLevel level("Single", view);
        std::vector<spy::SceneObject*> icons = level.Icons();
        ASSERT_EQ(icons.size(), 3u);
        std::vector<std::string> pictures, counts;
        // The order is read from the content's children, from which the layout takes its order
        // too.
        for (spy::SceneObject* icon : icons) {
            pictures.push_back(icon->FindPath("Picture")->GetComponent<spy::UIImage>()->sprite->Path());
            counts.push_back(icon->FindPath("Count")->GetComponent<spy::TextLabel>()->Text());
        }
        EXPECT_EQ(pictures, (std::vector<std::string>{"pictures/Cup", "pictures/Book", "pictures/Ball"}));
        EXPECT_EQ(counts, (std::vector<std::string>{"0/3", "0/3", "0/3"}));
        // The stack lays the icons out along the view's axis.
        spy::Vec3 first = icons[0]->Position(), second = icons[1]->Position();
        // Icons stand 90 apart: x grows along the horizontal list, while y falls down the vertical
        // one, which is why the subtraction is turned round.
        if (std::string(view) == "Horizontal") {
            EXPECT_FLOAT_EQ(second.x - first.x, 90.0f);
        } else {
            EXPECT_FLOAT_EQ(first.y - second.y, 90.0f);
        }

        Tap(level.scene, "Book");
        level.scene.Frames(1);
        // The counts are read only after the size is known to be right, because Count needs the
        // icon to be there.
        ASSERT_EQ(level.Icons().size(), 2u);
        EXPECT_EQ(level.Count("Cup"), "0/2");
        EXPECT_EQ(level.Count("Ball"), "0/2");
        EXPECT_EQ(level.Icon("Book"), nullptr);
    }
}

TEST(HiddenScrollView, TooltipRulesChooseTheTextOfTheCurrentLanguage)
{
    // Five clicks on three texts go once round and begin again, so Incremental ends on A, B.
    // Random gets a single text here, which makes its result certain; its spread is checked apart
    // below.
    struct Case {
        const char* rule;
        json texts;
        std::vector<std::string> shown; // after each of five clicks
    } cases[] = {
        {"Incremental", {"A", "B", "C"}, {"A", "B", "C", "A", "B"}},
        {"Single", {"A", "B", "C"}, {"A", "A", "A", "A", "A"}},
        {"Random", {"Only"}, {"Only", "Only", "Only", "Only", "Only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ListLevel level(c.rule, "Horizontal", c.texts);
        std::vector<std::string> shown;
        for (int i = 0; i < 5; ++i) {
            level.ClickIcon("Book");
            shown.push_back(level.Shown());
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(level.Count("Book"), "5/3") << "clicks that asked for a tooltip over the number of targets";
    }

    ListLevel random("Random", "Horizontal", {"A", "B", "C"});
    std::set<std::string> seen;
    // With equal odds for three texts, the chance that 30 clicks miss one of them is about 3 *
    // (2/3)^30, roughly 1 in 60000.
    for (int i = 0; i < 30; ++i) {
        random.ClickIcon("Book");
        seen.insert(random.Shown());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"A", "B", "C"}));
}

TEST(HiddenScrollView, ARebuildStartsTheIncrementalCycleAgainAndTheBubbleSurvivesIt)
{
    ListLevel level("Incremental");
    level.ClickIcon("Book");
    level.ClickIcon("Book");
    EXPECT_EQ(level.Shown(), "B");
    // Cup is found while the bubble shows Book's text. Book's icon stays, so its tooltip stays as
    // well.
    Tap(level.scene, "Cup");
    level.scene.Frames(1);
    EXPECT_EQ(level.Shown(), "B") << "the bubble belongs to its home, not to the icon it stands by";
    EXPECT_EQ(level.Toast().Parent(), level.scene.Find("Canvas"));
    // This is the third click on Book. Without the new start it would show C.
    level.ClickIcon("Book");
    EXPECT_EQ(level.Shown(), "A");
}

TEST(HiddenScrollView, AFoundTargetsTooltipGoesWithItsIconAndAViewPutAwayTakesItsTooltip)
{
    ListLevel level("Incremental");
    level.ClickIcon("Book");
    ASSERT_EQ(level.Shown(), "A");
    // Here the found target is the one whose tooltip is showing, so the bubble has to go.
    Tap(level.scene, "Book");
    level.scene.Frames(1);
    EXPECT_EQ(level.Shown(), "(hidden)") << "the found target's icon is gone, and its tooltip with it";

    level.ClickIcon("Ball");
    ASSERT_EQ(level.Shown(), "Round");
    // Kept before the toggle, because Toast() would return the vertical view's bubble afterwards.
    spy::SceneObject& horizontalToast = level.Toast();
    level.scene.Get<spy::Button>("Canvas/Toggle")->Click();
    level.scene.Frames(1);
    EXPECT_FALSE(horizontalToast.IsActiveSelf()) << "the horizontal list went, and its bubble with it";
}

TEST(HiddenScrollView, TheBubbleStandsAtItsAnchorPositionFromTheClickedIconAndHidesWhenClicked)
{
    for (const char* view : {"Horizontal", "Vertical"}) {
        SCOPED_TRACE(view);
        ListLevel level("Single", view);
        // Moves the bubble left of and above the icon by an offset that keeps it within the
        // screen, so the position can be compared without any limiting.
        level.Toast().GetComponent<DialogToast>()->AnchorPosition = {-200.0f, 60.0f};
        level.ClickIcon("Ball");
        spy::SceneObject& toast = level.Toast();
        spy::Vec3 icon = level.Icon("Ball")->Position();
        spy::Vec2 anchor = toast.GetComponent<DialogToast>()->AnchorPosition;
        EXPECT_FLOAT_EQ(toast.Position().x, icon.x + anchor.x);
        EXPECT_FLOAT_EQ(toast.Position().y, icon.y + anchor.y);
        EXPECT_EQ(level.Shown(), "Round");
        // More frames run so that a layout pass moving the bubble back would be noticed.
        level.scene.Frames(3);
        EXPECT_FLOAT_EQ(toast.Position().y, icon.y + anchor.y) << "the layout keeps it there";

        // The click hides the bubble at once, so no frame is run before the check.
        ASSERT_TRUE(spy::UIEventSystem::ClickObject(toast));
        EXPECT_FALSE(toast.IsActiveSelf());
        level.ClickIcon("Ball");
        EXPECT_TRUE(toast.IsActiveSelf()) << "a new request shows it again";

        // An anchor that would put the bubble past the screen's edge leaves it at the edge.
        toast.GetComponent<DialogToast>()->AnchorPosition = {-5000.0f, 9000.0f};
        // The new anchor takes effect when the bubble is placed again, which this click does.
        level.ClickIcon("Ball");
        // The rectangle is relative to the bubble's position, so adding its left and upper bounds
        // gives the bubble's edges on the screen. The height of the screen is its top, as y grows
        // upwards.
        const spy::UIRect::Rect r = toast.GetComponent<spy::UIRect>()->LocalRect();
        const spy::Vec3 at = toast.Position();
        EXPECT_FLOAT_EQ(at.x + r.min.x, 0.0f) << "at the left edge";
        EXPECT_FLOAT_EQ(at.y + r.max.y, static_cast<float>(spy::Screen::Current().Height())) << "at the top";
    }
}

TEST(HiddenScrollView, ClicksRaiseTheUIEventsButShowNothingWithoutTooltipsForTheLanguage)
{
    ListLevel level("Single");
    auto* probe = level.scene.Find("Manager/Probe")->AddComponent<spytest::Probe>();
    // The probe's Poke operation is bound to the level's event by object id, so each raised event
    // adds one entry to `calls`.
    level.scene.Get<LevelManager>("Manager")->UIClickEvent.AddBoundListener(
        probe->Id(), spytest::Probe::StaticType().FindOperation("Poke"), spy::OpArg{});

    level.ClickIcon("Cup");
    EXPECT_EQ(level.Shown(), "(hidden)");
    EXPECT_EQ(level.Count("Cup"), "0/3") << "an icon without tooltips counts no clicks";
    EXPECT_TRUE(probe->calls.empty()) << "and does not raise the level's event";

    level.ClickIcon("Book");
    EXPECT_EQ(probe->calls.size(), 1u);
    // A find and two switches of the view lead back to the same list. If each rebuild added
    // another listener, the next click would raise the event more than once.
    Tap(level.scene, "Cup");
    level.scene.Get<spy::Button>("Canvas/Toggle")->Click();
    level.scene.Get<spy::Button>("Canvas/Toggle")->Click();
    level.scene.Frames(1);
    level.ClickIcon("Book");
    EXPECT_EQ(probe->calls.size(), 2u) << "once per click, however often the list was rebuilt";

    GlobalSetting::ChangeCurrentLanguage("Русский");
    level.ClickIcon("Ball");
    // The click still counts as an event, although there is no text to show: the icon has
    // tooltips, only none in this language.
    EXPECT_EQ(probe->calls.size(), 3u);
    EXPECT_EQ(level.Shown(), "A") << "Ball has no Russian texts: the bubble is left as it was";
    level.ClickIcon("Book");
    EXPECT_EQ(level.Shown(), "Книга");
}

TEST(HiddenScrollView, TheBubblesAnimationStartsOverOnEveryPlacingAndTheViewTogglesHideAndShow)
{
    spytest::SceneWorld scene{0.1f};
    WriteSettings(scene);
    WriteLevelFiles(scene);
    // Keys are pairs of time and value: the bubble grows from 0.5 to 1.5 in one second. The
    // panel's clips below squeeze its height to 0, or bring it back, in 0.2 seconds.
    scene.File("anim/Pop.json",
               {{"type", "AnimationClip"}, {"curves", {{{"property", "localScale"}, {"keys", {{0, 0.5}, {1, 1.5}}}}}}});
    scene.File("anim/Hide.json",
               {{"type", "AnimationClip"}, {"curves", {{{"property", "localScale.y"}, {"keys", {{0, 1}, {0.2, 0}}}}}}});
    scene.File("anim/Show.json",
               {{"type", "AnimationClip"}, {"curves", {{{"property", "localScale.y"}, {"keys", {{0, 0}, {0.2, 1}}}}}}});
    json scroll =
        LevelScene({Target{"Book", 0, {{"EnableTooltip", true}, {"Tooltips", Tooltips({{"English", {"Hi"}}})}}}});
    // The finished scene description is changed in place, so the test keeps the usual level and
    // adds only the animators.
    for (json& o : scroll["objects"]) {
        if (o["name"] != "Canvas") continue;
        for (json& child : o["children"]) {
            if (child["name"] == "HorizontalToast") {
                // Added at the end, so the components already listed keep their places; the line
                // that removes OriginalTransform depends on the index 2.
                child["components"].push_back(
                    {{"type", "Animator"}, {"states", {{{"name", "Pop"}, {"clip", "anim/Pop"}}}}});
                // Without a home of its own the bubble goes back to the parent it was made under.
                child["components"][2].erase("OriginalTransform");
            }
            if (child["name"] == "Horizontal") {
                child["components"].push_back(
                    {{"type", "Animator"},
                     {"states",
                      {{{"name", "Show"}, {"clip", "anim/Show"}}, {{"name", "Hide"}, {"clip", "anim/Hide"}}}}});
                // Index 1 is the scroll view's component. The animator and the names of its two
                // states must fit the states added just above.
                child["components"][1]["scrollAnimator"] = "Canvas/Horizontal";
                child["components"][1]["hideAnimationName"] = "Hide";
                child["components"][1]["showAnimationName"] = "Show";
            }
        }
    }
    scene.Start(scroll);
    scene.Frames(1);
    spy::SceneObject* icon = scene.Find("Canvas/Horizontal/Content")->Child(0);
    spy::SceneObject& toast = *scene.Find("Canvas/HorizontalToast");
    auto* pop = toast.GetComponent<spy::Animator>();
    // The click is not followed by a frame, so the checks below see the state that the placing
    // itself leaves.
    ASSERT_TRUE(spy::UIEventSystem::ClickObject(*icon));
    EXPECT_FLOAT_EQ(toast.LocalScale().x, 0.5f) << "the first pose at once";
    // Half a second brings the scale from 0.5 to about 1, which shows that the clip really runs.
    scene.Frames(5);
    EXPECT_GT(toast.LocalScale().x, 0.9f);
    // The animator is switched off midway, so the next click has two things to do: enable it and
    // set it back to the first pose.
    toast.GetComponent<DialogToast>()->DisableAnimator();
    EXPECT_FALSE(pop->IsEnabled());
    ASSERT_TRUE(spy::UIEventSystem::ClickObject(*icon));
    EXPECT_TRUE(pop->IsEnabled()) << "placing the bubble enables its animator";
    EXPECT_FLOAT_EQ(pop->CurrentStateInfo().normalizedTime, 0.0f) << "and starts its animation over";
    EXPECT_FLOAT_EQ(toast.LocalScale().x, 0.5f);
    EXPECT_EQ(toast.Parent(), scene.Find("Canvas"));

    auto* view = scene.Get<HiddenScrollView>("Canvas/Horizontal");
    spy::SceneObject& panel = *scene.Find("Canvas/Horizontal");
    EXPECT_FLOAT_EQ(panel.LocalScale().y, 1.0f) << "the view starts shown";
    view->ToggleAnimation();
    // Three frames are 0.3 seconds, longer than the clip of 0.2, so the panel has reached its end
    // pose.
    scene.Frames(3);
    EXPECT_FLOAT_EQ(panel.LocalScale().y, 0.0f) << "hidden";
    view->ToggleAnimation();
    scene.Frames(3);
    EXPECT_FLOAT_EQ(panel.LocalScale().y, 1.0f) << "shown again";
}

TEST(HiddenScrollView, AFindKeepsTheOtherIconsAndEachStartsOverAsANewCopyWould)
{
    spytest::SceneWorld scene{0.1f};
    WriteSettings(scene);
    WriteLevelFiles(scene);
    // The icon pulses: its animator scales the picture from 0.5 to 1.5 over a second.
    scene.File("anim/Pulse.json",
               {{"type", "AnimationClip"},
                {"curves", {{{"path", "Picture"}, {"property", "localScale"}, {"keys", {{0, 0.5}, {1, 1.5}}}}}}});
    // Written before Start, so the level builds its icons from this blueprint. The curve's path
    // "Picture" means the child that is also the icon's targetSprite, and the icon's own scale is
    // untouched.
    scene.File(
        "blueprints/Icon.json",
        {{"type", "Blueprint"},
         {"object",
          {{"name", "Icon"},
           {"components",
            json::array({Rect(80, 80),
                         {{"type", "UIImage"}},
                         {{"type", "HiddenObjUI"}, {"targetSprite", "Icon/Picture"}, {"countText", "Icon/Count"}},
                         {{"type", "Animator"}, {"states", {{{"name", "Pulse"}, {"clip", "anim/Pulse"}}}}}})},
           {"children",
            json::array({{{"name", "Picture"}, {"components", json::array({Rect(60, 60), {{"type", "UIImage"}}})}},
                         {{"name", "Count"},
                          {"components", json::array({Rect(80, 20, 0, -30), {{"type", "TextLabel"}}})}}})}}}});
    json tips = {{"EnableTooltip", true},
                 {"TooltipsType", "Incremental"},
                 {"Tooltips", Tooltips({{"English", {"A", "B", "C"}}})}};
    // Only Ball gets tooltips, since it is the icon whose count and cycle are followed across the
    // find.
    tips["UISprite"] = "pictures/Ball";
    scene.Start(LevelScene({Target{"Cup", -2, {{"UISprite", "pictures/Cup"}}},
                            Target{"Book", 0, {{"UISprite", "pictures/Book"}}}, Target{"Ball", 2, tips}}));
    scene.Frames(1);
    spy::SceneObject* content = scene.Find("Canvas/Horizontal/Content");
    ASSERT_EQ(content->ChildCount(), 3u);
    // The pointers are kept to show later that the same objects are still in the list, not copies
    // with equal contents.
    spy::SceneObject* cup = content->Child(0);
    spy::SceneObject* ball = content->Child(2);
    // Book stands in the middle of three icons, so its position is the centre of the list, around
    // which the two that remain must lie.
    const spy::Vec3 middle = content->Child(1)->Position();
    // Two clicks take the cycle to B and the count to 2/3, so a new start can be told from a
    // continued one.
    ASSERT_TRUE(spy::UIEventSystem::ClickObject(*ball));
    ASSERT_TRUE(spy::UIEventSystem::ClickObject(*ball));
    // Six frames are 0.6 of the one-second clip, far enough that a pulse which was not restarted
    // would exceed the 0.2 allowed below.
    scene.Frames(6);
    ASSERT_GT(ball->GetComponent<spy::Animator>()->CurrentStateInfo().normalizedTime, 0.5f);
    ASSERT_EQ(ball->FindPath("Count")->GetComponent<spy::TextLabel>()->Text(), "2/3");

    Tap(scene, "Book");
    scene.Frames(1);
    ASSERT_EQ(content->ChildCount(), 2u) << "the found target's icon is gone at the frame's end";
    EXPECT_EQ(content->Child(0), cup) << "the other icons are kept";
    EXPECT_EQ(content->Child(1), ball);
    EXPECT_FLOAT_EQ(ball->Position().x - cup->Position().x, 90.0f) << "and stand where a new list puts them";
    // Two icons 90 apart around the old centre stand 45 to either side of it.
    EXPECT_FLOAT_EQ((ball->Position().x + cup->Position().x) / 2, middle.x);
    for (spy::SceneObject* kept : {cup, ball}) {
        SCOPED_TRACE(kept->Name());
        EXPECT_EQ(kept->FindPath("Count")->GetComponent<spy::TextLabel>()->Text(), "0/2");
        auto* pulse = kept->GetComponent<spy::Animator>();
        EXPECT_EQ(pulse->CurrentStateInfo().name, "Pulse");
        // Two frames have run since the find (the tap's and the one after it).
        EXPECT_LE(pulse->CurrentStateInfo().normalizedTime, 0.2f + 1e-5f) << "the animation starts over";
    }
    // The click after the find is the icon's third. Carried over, it would read 3/2 and show C.
    ASSERT_TRUE(spy::UIEventSystem::ClickObject(*ball));
    EXPECT_EQ(ball->FindPath("Count")->GetComponent<spy::TextLabel>()->Text(), "1/2");
    EXPECT_EQ(scene.Find("Canvas/HorizontalToast/Text")->GetComponent<spy::TextLabel>()->Text(), "A")
        << "the tooltip cycle starts over";
}
