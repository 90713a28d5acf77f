/*
 * Plays small hidden object levels from start to finish and checks what the level manager counts,
 * shows, plays and logs. A Level writes its settings and files, starts a scene built from a list
 * of targets plus overrides for the manager's fields, and runs one frame. The tests then tap
 * objects, click buttons or let time pass, and read back the remaining targets, the icons of a
 * scroll view and the sounds played. A log capture has to be opened before the step whose lines it
 * counts.
 */
#include <map>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/services/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "game/Scripts/Core/Main/System/HiddenObjUI.h"
#include "game/Scripts/Core/Main/System/LevelManager.h"
#include "tests/Scripts/FrameworkKit.h"

using namespace Scripts::Core::Main::System;
using namespace spytest::framework;
using nlohmann::json;

namespace {

// Spreads the targets along x from -3 in steps of 1.5, so three names stand at -3, -1.5 and 0.
// They share one set of field overrides; a test that needs different fields per target writes the
// list by hand.
std::vector<Target> Row(std::initializer_list<const char*> names, json hidden = json::object())
{
    std::vector<Target> out;
    float x = -3.0f;
    for (const char* n : names) {
        out.push_back(Target{n, x, hidden});
        x += 1.5f;
    }
    return out;
}

// The order in the constructor matters: settings and level files are written before the scene that
// uses them starts, and one frame runs before a test looks at anything. The fixed step of 0.1 s
// turns frames straight into game time, ten to the second.
struct Level {
    spytest::SceneWorld scene{0.1f};
    explicit Level(const std::vector<Target>& targets, json manager = json::object())
    {
        WriteSettings(scene);
        WriteLevelFiles(scene);
        scene.Start(LevelScene(targets, manager));
        scene.Frames(1);
    }
    // Looks the manager up again on each call, because loading the scene anew replaces it. Don't
    // keep the reference across a LoadSceneNow.
    LevelManager& Manager() { return *scene.Get<LevelManager>("Manager"); }
    /// Names of the targets still to be found, in the list's order.
    std::vector<std::string> Remaining()
    {
        std::vector<std::string> out;
        // A handle to a destroyed object tests false, so such an entry is listed as "(gone)"
        // instead of being dereferenced.
        Manager().Targets().ForEach([&](const std::string&, const spy::Handle<HiddenObj>& t) {
            out.push_back(t ? t->Owner().Name() : "(gone)");
        });
        return out;
    }
    /// The icons of a view, once the frame of a rebuild is over.
    std::vector<HiddenObjUI*> Icons(const std::string& view = "Horizontal")
    {
        std::vector<HiddenObjUI*> out;
        spy::SceneObject* content = scene.Find("Canvas/" + view + "/Content");
        // Children on their way to destruction are left out, since the old icons can still hang
        // below Content while a rebuild is under way and would be counted together with the new
        // ones.
        for (std::size_t i = 0; i < content->ChildCount(); ++i)
            if (!content->Child(i)->IsDestroying()) out.push_back(content->Child(i)->GetComponent<HiddenObjUI>());
        return out;
    }
    int Played(const std::string& source)
    {
        int n = 0;
        // Adds 1 for a sound from this source and 0 otherwise. The result is a running total, not
        // the number since the last call: the found sound reads 1 after the first find and 3 after
        // the third.
        for (const spy::PlayedSound& s : spy::AudioSystem::Current().Played()) n += s.source == source;
        return n;
    }
};

} // namespace

TEST(LevelManager, TheElapsedTimeShowsHoursOfTheDayMinutesAndSeconds)
{
    // Fractions are cut off, so 59.9 stays at 59 and 86399.99 does not roll over to midnight.
    // Whole days are dropped: 90061 s is 25 h 1 min 1 s and shows 01:01:01. Negative and NaN input
    // show zero. The huge value shows 03:14:07, the time of day that 2147483647 s leave after
    // 24855 whole days.
    struct Case {
        double seconds;
        const char* shown;
    } cases[] = {{0, "00:00:00"},  {59.9, "00:00:59"},         {3725, "01:02:05"},     {90061, "01:01:01"},
                 {-5, "00:00:00"}, {std::nan(""), "00:00:00"}, {86399.99, "23:59:59"}, {1e300, "03:14:07"}};
    for (const Case& c : cases) EXPECT_EQ(LevelManager::FormatSpan(c.seconds), c.shown) << c.seconds;
}

TEST(LevelManager, TapsFindTheTargetsUntilTheGameEndPanelShowsTheTime)
{
    Level level(Row({"Cup", "Book", "Ball"}, {{"AudioWhenClick", "sounds/tap.wav"}}));
    EXPECT_FALSE(level.scene.Find("Canvas/GameEnd")->IsActiveSelf());
    EXPECT_EQ(level.Remaining(), (std::vector<std::string>{"Cup", "Book", "Ball"}));
    level.scene.Seconds(1.0f);
    // Starts with the middle target, so the list must close the gap and still keep Cup before
    // Ball.
    Tap(level.scene, "Book");
    EXPECT_FALSE(level.scene.Find("Book")->IsActiveSelf()) << "a found target hides";
    EXPECT_TRUE(level.scene.Get<HiddenObj>("Book")->IsFound);
    EXPECT_EQ(level.Remaining(), (std::vector<std::string>{"Cup", "Ball"}));
    EXPECT_EQ(level.Played("Manager/Item"), 1) << "the tap sound plays through ItemFx";
    EXPECT_EQ(level.Played("Manager/Found"), 1);
    level.scene.Seconds(2.0f);
    Tap(level.scene, "Cup");
    EXPECT_FALSE(level.scene.Find("Canvas/GameEnd")->IsActiveSelf()) << "one target is left";
    Tap(level.scene, "Ball");
    EXPECT_TRUE(level.scene.Find("Canvas/GameEnd")->IsActiveSelf());
    // 1 frame before the wait, 10 + 2 + 20 + 2 + 2 frames of 0.1 s: the last tap's press is at 3.6 s
    // after the start, the release that finds at 3.7.
    EXPECT_EQ(level.scene.Get<spy::TextLabel>("Canvas/GameEnd/Time")->Text(), "00:00:03");
    EXPECT_EQ(level.Played("Manager/Found"), 3);
    EXPECT_EQ(level.Icons().size(), 0u);

    Tap(level.scene, "Ball"); // hidden now: nothing more happens
    EXPECT_EQ(level.Played("Manager/Found"), 3);
    // The click is followed by one frame before the active scene is read, so the load has a frame
    // in which to happen.
    level.scene.Get<spy::Button>("Canvas/GameEnd/Next")->Click();
    level.scene.Frames(1);
    EXPECT_EQ(level.scene.World().ActiveScene()->Name(), "After") << "the game end button loads the next level";
}

TEST(LevelManager, FoundTargetsThatStayVisibleAndDragTargetsDoNotCountOnATap)
{
    // Each target departs from the defaults in one way that matters here: the first stays visible
    // after its find, the second is found by a drop instead of a tap, and the third makes no found
    // sound.
    Level level({Target{"Stays", -2, {{"HideWhenFound", false}, {"AudioWhenClick", "sounds/tap.wav"}}},
                 Target{"Dragged", 0, {{"hiddenObjFoundType", "Drag"}}},
                 Target{"Quiet", 2, {{"PlaySoundWhenFound", false}}}});
    Tap(level.scene, "Stays");
    EXPECT_EQ(level.Remaining(), (std::vector<std::string>{"Dragged", "Quiet"}));
    EXPECT_TRUE(level.scene.Find("Stays")->IsActiveSelf());
    Tap(level.scene, "Stays");
    EXPECT_EQ(level.Played("Manager/Item"), 2) << "its tap sound again";
    EXPECT_EQ(level.Played("Manager/Found"), 1) << "but it is not found again";

    Tap(level.scene, "Dragged");
    EXPECT_FALSE(level.scene.Find("Dragged")->IsActiveSelf()) << "a drag target hides on a press";
    EXPECT_EQ(level.Remaining(), (std::vector<std::string>{"Dragged", "Quiet"})) << "but is found only by a drop";
    // Calls the drop's action directly instead of simulating a drag, which also works although the
    // press has already hidden the target.
    level.scene.Get<HiddenObj>("Dragged")->DragRegionAction();
    EXPECT_EQ(level.Remaining(), (std::vector<std::string>{"Quiet"}));

    Tap(level.scene, "Quiet");
    // Stays and Dragged gave one found sound each, so the total is 2; a third would mean that
    // Quiet had sounded as well.
    EXPECT_EQ(level.Played("Manager/Found"), 2) << "a target can be found without the found sound";
    EXPECT_TRUE(level.scene.Find("Canvas/GameEnd")->IsActiveSelf());
}

TEST(LevelManager, TheRandomSubsetKeepsMaxRandomItemTargetsEachEquallyLikely)
{
    std::vector<Target> five = Row({"A", "B", "C", "D", "E"});
    Level level(five, {{"IsRandomItem", true}, {"MaxRandomItem", 2}});
    std::map<std::string, int> kept;
    const int runs = 200;
    for (int seed = 1; seed <= runs; ++seed) {
        // The seed is set before the load because the subset is drawn while the new scene starts.
        // Seeding afterwards would leave the draw to whatever state the previous round left
        // behind.
        spy::Random::Current().Seed(static_cast<std::uint64_t>(seed));
        ASSERT_TRUE(level.scene.World().LoadSceneNow("Test"));
        level.scene.Frames(1);
        std::vector<std::string> remaining = level.Remaining();
        ASSERT_EQ(remaining.size(), 2u);
        // Two equal names would mean that one target was drawn twice, which the size check above
        // cannot tell.
        ASSERT_NE(remaining[0], remaining[1]);
        ASSERT_EQ(level.Icons().size(), 2u);
        for (const std::string& r : remaining) ++kept[r];
    }
    // The bounds lie 25 either side of the expected 80, about 3.6 standard deviations. The seeds
    // are fixed at 1 to 200, so the counts repeat from run to run and a failure points to a change
    // in the draw, not to bad luck.
    for (const Target& t : five) {
        SCOPED_TRACE(t.name);
        // Each stays in 2 of 5 runs: 80 of 200, with a standard deviation of about 7.
        EXPECT_GT(kept[t.name], 55);
        EXPECT_LT(kept[t.name], 105);
    }
    std::vector<std::vector<std::string>> seven;
    for (int i = 0; i < 2; ++i) {
        spy::Random::Current().Seed(7);
        ASSERT_TRUE(level.scene.World().LoadSceneNow("Test"));
        seven.push_back(level.Remaining());
    }
    EXPECT_EQ(seven[0], seven[1]) << "one seed, one subset";
}

TEST(LevelManager, SubsetSizesFromNoneToAll)
{
    // A null warning means that the start must log nothing. The remaining count is also the
    // expected icon count, because each entry left in the list gets its own icon, even when the
    // same target is listed twice: A, null, B, A gives 3.
    struct Case {
        const char* name;
        json manager;
        std::vector<Target> targets;
        std::size_t remaining;
        const char* warning;
    } cases[] = {
        {"at least as many as there are",
         {{"IsRandomItem", true}, {"MaxRandomItem", 3}},
         Row({"A", "B", "C"}),
         3,
         nullptr},
        {"none kept", {{"IsRandomItem", true}, {"MaxRandomItem", 0}}, Row({"A", "B", "C"}), 0, nullptr},
        {"below zero counts as zero",
         {{"IsRandomItem", true}, {"MaxRandomItem", -2}},
         Row({"A", "B", "C"}),
         0,
         "LevelManager on \"Manager\": MaxRandomItem -2 is below 0; keeping no target"},
        {"no targets", json::object(), {}, 0, nullptr},
        {"the subset is off", {{"MaxRandomItem", 1}}, Row({"A", "B", "C"}), 3, nullptr},
        {"empty entries are skipped, a target listed twice counts twice",
         {{"TargetObjs", {"A", nullptr, "B", "A"}}},
         Row({"A", "B"}),
         3,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened before the level is built, since the warning about a negative MaxRandomItem is
        // written during the start.
        spy::LogCapture log;
        Level level(c.targets, c.manager);
        EXPECT_EQ(level.Remaining().size(), c.remaining);
        EXPECT_EQ(level.Icons().size(), c.remaining);
        // Checks the total as well as the text, so an unexpected extra line fails the case too.
        EXPECT_EQ(log.Lines().size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_EQ(log.Count(spy::LogLevel::Warning, c.warning), 1u);
        }
        // Lets a second pass so that a level which starts with no targets gets the chance to end
        // by itself, which it must not do.
        level.scene.Seconds(1.0f);
        EXPECT_FALSE(level.scene.Find("Canvas/GameEnd")->IsActiveSelf()) << "game end is tested only after a find";
    }
}

TEST(LevelManager, ATargetDroppedByTheSubsetStillReactsToATapButIsNeverCounted)
{
    Level level(Row({"A", "B"}, {{"AudioWhenClick", "sounds/tap.wav"}}),
                {{"IsRandomItem", true}, {"MaxRandomItem", 1}});
    // Which of the two survives depends on the draw, so the test reads the kept name from the list
    // and derives the dropped one instead of fixing either.
    std::string kept = level.Remaining().at(0);
    std::string dropped = kept == "A" ? "B" : "A";
    Tap(level.scene, dropped);
    EXPECT_FALSE(level.scene.Find(dropped)->IsActiveSelf());
    EXPECT_EQ(level.Played("Manager/Item"), 1);
    EXPECT_EQ(level.Played("Manager/Found"), 0);
    EXPECT_EQ(level.Remaining(), (std::vector<std::string>{kept}));
}

TEST(LevelManager, AddedTargetsTakeThePlaceOfTheLastOneFoundAndTheToggleSwitchesViews)
{
    Level level(Row({"A", "B", "C", "D"}));
    auto* manager = &level.Manager();
    Tap(level.scene, "B");
    Tap(level.scene, "C");
    // The new object is put below Canvas before it gets its component, so Find can reach it by its
    // path.
    level.scene.Find("Canvas")->AdoptChild(spy::SceneObject::CreateDetached("Spare"));
    auto* spare = level.scene.Find("Canvas/Spare")->AddComponent<HiddenObj>();
    manager->AddHiddenObject(spare);
    // Adding null must leave the list as it is. Of A, B, C, D the finds left A and D, and Spare
    // went in where C had been; appending it would have given A, D, Spare.
    manager->AddHiddenObject(nullptr);
    EXPECT_EQ(level.Remaining(), (std::vector<std::string>{"A", "Spare", "D"}));
    level.scene.Frames(1);
    EXPECT_EQ(level.Icons().size(), 3u);

    EXPECT_TRUE(level.scene.Find("Canvas/Horizontal")->IsActiveSelf());
    EXPECT_FALSE(level.scene.Find("Canvas/Vertical")->IsActiveSelf());
    level.scene.Get<spy::Button>("Canvas/Toggle")->Click();
    level.scene.Frames(1);
    EXPECT_FALSE(level.scene.Find("Canvas/Horizontal")->IsActiveSelf());
    EXPECT_TRUE(level.scene.Find("Canvas/Vertical")->IsActiveSelf());
    EXPECT_EQ(level.Icons("Vertical").size(), 3u) << "the list is rebuilt in the view switched to";
    EXPECT_EQ(manager->CurrentView(), level.scene.Get<HiddenScrollView>("Canvas/Vertical"));
    level.scene.Get<spy::Button>("Canvas/Toggle")->Click();
    level.scene.Frames(1);
    EXPECT_TRUE(level.scene.Find("Canvas/Horizontal")->IsActiveSelf());
    EXPECT_EQ(manager->UIScrollType, Scripts::Core::Model::UIScrollType::Horizontal);
}

TEST(LevelManager, AMissingRequiredReferenceStopsTheStartAtItsStepWithOneErrorLine)
{
    // The rows follow the order of the start's steps, and the flags tell how far it got. Without
    // ToggleBtn the list is already built but neither button has a listener; without GameEndBtn
    // the toggle has its listener and the end button has none.
    struct Case {
        const char* missing;
        bool listBuilt;
        bool toggles;
        bool gameEndLoads;
    } cases[] = {
        {"HorizontalScrollView", false, false, false},
        {"VerticalScrollView", false, false, false},
        {"TargetImagePrefab", false, false, false},
        {"ToggleBtn", true, false, false},
        {"GameEndBtn", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        spy::LogCapture log;
        // The manager's Canvas is pointed at the end panel, which the start keeps hidden. The
        // panel would become visible if the canvas step ran, and that makes the early stop
        // observable.
        Level level(Row({"A", "B"}), {{c.missing, nullptr}, {"Canvas", "Canvas/GameEnd"}});
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count(spy::LogLevel::Error, fmt::format("LevelManager on \"Manager\": {} is not set", c.missing)),
                  1u)
            << log.Lines()[0].text;
        EXPECT_EQ(level.Icons().size(), c.listBuilt ? 2u : 0u);
        EXPECT_FALSE(level.scene.Find("Canvas/GameEnd")->IsActiveSelf()) << "the canvas step is not reached";
        EXPECT_EQ(level.scene.Get<spy::Button>("Canvas/Toggle")->onClick.ListenerCount(), c.toggles ? 1u : 0u);
        EXPECT_EQ(level.scene.Get<spy::Button>("Canvas/GameEnd/Next")->onClick.ListenerCount(),
                  c.gameEndLoads ? 1u : 0u);
    }
}

TEST(LevelManager, ATargetDestroyedWhileRegisteredLeavesTheLevelWithOneErrorLine)
{
    Level level(Row({"A", "B", "C"}));
    // The id has to be read while C is still registered, because the error line names the target
    // by id and the entry is gone afterwards. C is the third target, hence index 2.
    std::string id = *level.Manager().Targets().KeyAt(2);
    spy::Destroy(level.scene.Find("C"));
    level.scene.Frames(1);
    // Opened after the destruction and its frame, so the single line counted below comes from the
    // tap on A, when the list is gone through and the dead entry is dropped.
    spy::LogCapture log;
    Tap(level.scene, "A");
    EXPECT_EQ(level.Remaining(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(level.Icons().size(), 1u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Count(spy::LogLevel::Error,
                        "LevelManager on \"Manager\": target " + id +
                            " was destroyed while registered; it is no longer one of the level's targets"),
              1u)
        << log.Lines()[0].text;
    Tap(level.scene, "B");
    EXPECT_TRUE(level.scene.Find("Canvas/GameEnd")->IsActiveSelf()) << "the level can still be finished";
}

TEST(LevelManager, TheFirstManagerRegistersAndTapSoundsNeedOne)
{
    {
        // This world lives in its own block so that it is gone before the level below builds
        // another. Without a manager the static instance is null, and asking for a tap sound must
        // simply do nothing.
        spytest::SceneWorld empty;
        empty.Start({{"objects", json::array()}});
        LevelManager::PlayItemFx(nullptr);
        EXPECT_EQ(LevelManager::LevelManagerInstance.Get(), nullptr);
    }
    Level level(Row({"A"}));
    EXPECT_EQ(LevelManager::LevelManagerInstance.Get(), &level.Manager());
    // Loading again destroys the registered manager. The static instance must then point to the
    // new one, not stay on the old one or remain null.
    ASSERT_TRUE(level.scene.World().LoadSceneNow("Test"));
    level.scene.Frames(1);
    EXPECT_EQ(LevelManager::LevelManagerInstance.Get(), &level.Manager()) << "the next scene's manager replaces it";
}
