/*
 * Breaks copies of the game's built content in known ways and checks that the content checker
 * reports exactly the expected lines. ContentCopy copies the content to a scratch folder, rewrites
 * the scene list and lets a function edit one scene's JSON, with Find and ComponentOf locating the
 * part to change. The ContentChecker tests call CheckContent directly, while the CheckCommand
 * tests run the program and look at its status and output. Findings go to stdout with status 1,
 * unreadable content and bad arguments go to stderr with status 2, and content without findings
 * gives status 0 and empty stdout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/check/ContentChecker.h"
#include "tests/support/Command.h"
#include "tests/support/ScratchDir.h"

using nlohmann::json;

namespace {

// ContentCopy takes its files from the built content, which is only read; edits go to the copy.
const std::filesystem::path kBuilt = SPYGLASS_BUILT_CONTENT;
const std::filesystem::path kSource = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "content";

// A file that cannot be opened reads as empty input, and json::parse throws on that as it does on
// malformed text, so a wrong scene name fails the test at once.
json Read(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return json::parse(in);
}

// Replaces the whole file. The temporary stream is closed at the end of the statement, so a Read
// or a check that follows sees the complete text.
void Write(const std::filesystem::path& file, const json& value) { std::ofstream(file) << value.dump(1); }

/// The first object named `name` among `objects` and their children.
json* Find(json& objects, const std::string& name)
{
    // Depth first, with a parent tested before its children, so of two objects with one name the
    // earlier in file order is returned. The pointer leads into the document itself, which is how
    // edits take effect. Adding to the array that holds the object can move it and leave the
    // pointer dangling.
    for (json& o : objects) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (json* found = Find(o["children"], name)) return found;
    }
    // The cases dereference the result directly, so a name they use has to exist in the scene they
    // edit.
    return nullptr;
}

json& ComponentOf(json& object, const std::string& type)
{
    // Compares with the type as the scene file spells it, such as "HiddenObj". Expected findings
    // may show a longer name for the same component.
    for (json& c : object["components"])
        if (c["type"] == type) return c;
    // A reference has to be returned even when nothing matches. The failure is recorded first, and
    // the caller's edit then lands in a static value that belongs to no scene file.
    ADD_FAILURE() << "no " << type;
    static json none;
    return none;
}

/// A copy of the built content whose scene list holds `scenes`, with `edit` applied to the
/// objects of the scene file `scene`. Empty stand-ins for the scenes the shipped levels lead on to
/// (the framework levels' next scenes, a scene after the game's last level) follow them in the
/// list, so a level's way on leads somewhere.
class ContentCopy {
public:
    // The scene list is taken by value because names are appended to it. The edit runs last, after
    // the copying and the list are done, and the scene's file must exist by then.
    ContentCopy(std::vector<std::string> scenes, const std::string& scene, const std::function<void(json&)>& edit)
    {
        std::filesystem::copy(kBuilt, Root(), std::filesystem::copy_options::recursive);
        // A scene the caller listed keeps its real content. Otherwise its file in the copy is
        // replaced by one without objects, so it adds no findings about objects of its own. Given
        // {"Level1"}, the list becomes Level1, Meadow, LevelSelector, Menu.
        for (const char* next : {"Meadow", "LevelSelector", "Menu"})
            if (std::find(scenes.begin(), scenes.end(), next) == scenes.end()) {
                Write(Root() / "scenes" / (std::string(next) + ".json"), json{{"objects", json::array()}});
                scenes.push_back(next);
            }
        Write(Root() / "scenes.json", json{{"scenes", scenes}});
        std::filesystem::path file = Root() / "scenes" / (scene + ".json");
        json doc = Read(file);
        // The objects are handed over by reference, so the edit changes the document that is
        // written back on the next line.
        edit(doc["objects"]);
        Write(file, doc);
    }
    std::filesystem::path Root() const { return m_dir.Path() / "content"; }
    // Findings begin with this path, so the tests compare against the same spelling.
    std::string File(const std::string& scene) const { return (Root() / "scenes" / (scene + ".json")).string(); }

private:
    spytest::ScratchDir m_dir{"spyglass-check"};
};

/// Puts a solid crate around the findable `name`, so every ray towards it stops on the crate.
void WallIn(json& objects, const std::string& name)
{
    // Usable only until the push below, which may move the array's elements. The position is
    // copied into the new object before that happens.
    json& target = *Find(objects, name);
    // The crate shares the target's centre, so it encloses it on every side. The components go
    // through json::array because the library would otherwise have to guess from the braces
    // whether an array or an object is meant.
    objects.push_back({{"name", "Crate"},
                       {"position", target["position"]},
                       {"scale", {1.2, 1.2, 1.2}},
                       {"components", json::array({{{"type", "BoxCollider"}}})}});
}

} // namespace

// Each case makes one change to a scene and expects one finding in return, so an edit must not
// upset anything else that the checker looks at.
TEST(ContentChecker, EachKindOfFaultIsOneLineNamingFileObjectComponentAndField)
{
    struct Case {
        const char* what;
        std::vector<std::string> scenes;
        std::string scene;
        std::function<void(json&)> edit;
        std::string line;
    };
    // The expected text is a part of the finding, since the file's path in front differs from run
    // to run. The finding can name an object other than the edited one: renaming the region on
    // "Boat" is reported at "Bottle", whose DropRegionName still says "Boat".
    const std::vector<Case> cases{
        {"a reference to an object the file lacks",
         {"Level1"},
         "Level1",
         [](json& o) {
             ComponentOf(*Find(o, "Manager"), "HiddenObjectManager")["remainingObjectsText"] = "Canvas/Nope";
         },
         R"(: object "Manager", component "HiddenObjectManager", field "remainingObjectsText": no object "Canvas/Nope" in this file)"},
        {"an asset whose file does not exist",
         {"Level1"},
         "Level1",
         [](json& o) { ComponentOf(*Find(o, "Manager"), "HiddenObjectManager")["missSound"] = "sounds/none.wav"; },
         R"(component "HiddenObjectManager", field "missSound": no asset "sounds/none.wav")"},
        {"a blueprint whose file does not exist",
         {"Level1"},
         "Level1",
         [](json& o) {
             o.push_back({{"name", "Vase"}, {"blueprint", "blueprints/Nothing"}});
         },
         R"(: object "Vase", field "blueprint": no blueprint "blueprints/Nothing")"},
        {"a required reference left empty: the level's time label",
         {"Level1"},
         "Level1",
         [](json& o) { ComponentOf(*Find(o, "Manager"), "GameFinishManager").erase("timeText"); },
         R"(: object "Manager", component "GameFinishManager", field "timeText": required reference is empty)"},
        {"a kind whose counter element is missing",
         {"Level1"},
         "Level1",
         [](json& o) { ComponentOf(*Find(o, "Cup 1"), "HiddenObject")["uiElementName"] = "MugCounter"; },
         R"(: object "Cup 1", component "HiddenObject", field "uiElementName": kind "Cup": no active UI object "MugCounter" shows its counter)"},
        {"a findable walled in on a 3D level",
         {"Level1"},
         "Level1",
         [](json& o) { WallIn(o, "Ball 1"); },
         R"(: object "Ball 1", component "HiddenObject": no tap can reach it: hidden behind scenery from all)"},
        {"a framework target without an icon",
         {"Workshop"},
         "Workshop",
         [](json& o) {
             // Both the UISprite field and the SpriteRenderer component are taken away, so neither
             // is left to supply an icon.
             json& cup = *Find(o, "Cup");
             ComponentOf(cup, "HiddenObj").erase("UISprite");
             // The components to keep are collected in a new array, because erasing from an array
             // inside a range-based loop over it would invalidate the loop's iterators.
             json kept = json::array();
             for (json& c : cup["components"])
                 if (c["type"] != "SpriteRenderer") kept.push_back(c);
             cup["components"] = kept;
         },
         R"(: object "Cup", component "Scripts.Core.Main.System.HiddenObj", field "UISprite": no icon)"},
        {"a drag target with nothing to drop it with",
         {"Workshop"},
         "Workshop",
         [](json& o) { ComponentOf(*Find(o, "Book"), "HiddenObj")["hiddenObjFoundType"] = "Drag"; },
         R"(: object "Book", component "Scripts.Core.Main.System.HiddenObj", field "hiddenObjFoundType": a Drag target without a DragObj)"},
        {"a drag target whose drop region matches no region",
         {"Seaside"},
         "Seaside",
         [](json& o) { ComponentOf(*Find(o, "Shell"), "DragObj")["DropRegionName"] = "Bukcet"; },
         R"(: object "Shell", component "Scripts.Core.Main.Utility.DragObj.DragObj", field "DropRegionName": no DropRegion named "Bukcet" in the scene)"},
        {"a drag target whose region was renamed",
         {"Seaside"},
         "Seaside",
         [](json& o) { ComponentOf(*Find(o, "Boat"), "DropRegion")["RegionName"] = "Ship"; },
         R"(: object "Bottle", component "Scripts.Core.Main.Utility.DragObj.DragObj", field "DropRegionName": no DropRegion named "Boat" in the scene)"},
        {"a drag target with no drop region named",
         {"Seaside"},
         "Seaside",
         [](json& o) { ComponentOf(*Find(o, "Shell"), "DragObj").erase("DropRegionName"); },
         R"(: object "Shell", component "Scripts.Core.Main.Utility.DragObj.DragObj", field "DropRegionName": empty)"},
        {"tooltips missing a language of the settings asset",
         {"Workshop"},
         "Workshop",
         [](json& o) {
             json& tips = ComponentOf(*Find(o, "Cup"), "HiddenObj")["Tooltips"];
             // Removes the second entry by index. The expected finding names the language of that
             // entry, so the case depends on the order of the tooltips in the scene.
             tips.erase(1);
         },
         R"(: object "Cup", component "Scripts.Core.Main.System.HiddenObj", field "Tooltips": no entry for the language "Русский")"},
        {"a text tracker missing a language",
         {"Workshop"},
         "Workshop",
         [](json& o) { ComponentOf(*Find(o, "Hint"), "MultiLanguageTextTracker")["LanguageValue"].erase(0); },
         R"(: object "Canvas/HintBack/Hint", component "Scripts.Core.Main.Utility.Tracker.MultiLanguageTextTracker", field "LanguageValue": no entry for the language "English")"},
        {"a trailer hitched to its own child",
         {"Street"},
         "Street",
         [](json& o) {
             json& trailer = *Find(o, "Trailer");
             // The child is really created, so that the path "Trailer/Hitch" resolves. Without it
             // the finding would be about a missing object and not about a trailer hitched to
             // itself.
             trailer["children"].push_back({{"name", "Hitch"}});
             ComponentOf(trailer, "TrailerController")["hitchPoint"] = "Trailer/Hitch";
         },
         R"(: object "Trailer", component "TrailerController", field "hitchPoint": "Trailer/Hitch" is the trailer or one of its children)"},
        {"a findable walled in on a flat level",
         {"Meadow"},
         "Meadow",
         [](json& o) {
             json& key = *Find(o, "Key");
             // A thin slab, 3 by 3 and 0.2 deep, at the key's own x and y. It is enough to block a
             // flat level, where the view does not go round the object as it does on a 3D one.
             o.push_back({{"name", "Rock"},
                          {"position", {key["position"][0], key["position"][1], -0.5}},
                          {"components", json::array({{{"type", "BoxCollider"}, {"size", {3, 3, 0.2}}}})}});
         },
         R"(: object "Key", component "Scripts.Core.Main.System.HiddenObj": no tap can reach it: hidden behind scenery)"},
        {"a target off the screen of a still camera",
         {"Meadow"},
         "Meadow",
         [](json& o) {
             // The meadow with its flat camera taken away: the camera stands still.
             json& parts = (*Find(o, "Main Camera"))["components"];
             // erase returns the iterator after the removed element, so the loop must not advance
             // again in that case. Stepping past it would skip a component.
             for (auto it = parts.begin(); it != parts.end();)
                 it = (*it)["type"] == "CameraView2D" ? parts.erase(it) : it + 1;
             (*Find(o, "Key"))["position"][0] = 60.0;
         },
         R"(: object "Key", component "Scripts.Core.Main.System.HiddenObj": no tap can reach it: outside the picture, on the screen from none of the 1 camera poses sampled)"},
        {"a target outside the picture the flat camera is kept on",
         {"Seaside"},
         "Seaside",
         [](json& o) { (*Find(o, "Starfish"))["position"][0] = 60.0; },
         R"(: object "Starfish", component "Scripts.Core.Main.System.HiddenObj": no tap can reach it: it lies outside the background picture)"},
        {"a framework level whose next scene is not in the list",
         {"Workshop"},
         "Workshop",
         [](json& o) { ComponentOf(*Find(o, "Manager"), "LevelManager")["NextLevelName"] = "Nowhere"; },
         R"(: object "Manager", component "Scripts.Core.Main.System.LevelManager", field "NextLevelName": no scene "Nowhere" in the scene list)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so edits do not add up.
        ContentCopy copy(c.scenes, c.scene, c.edit);
        auto findings = spy::check::CheckContent(copy.Root());
        ASSERT_TRUE(findings) << findings.Message();
        // An exact count, so a fault reported twice or a side effect of the edit fails here. It is
        // an ASSERT because the next line reads the first element.
        ASSERT_EQ(findings.Value().size(), 1u) << json(findings.Value()).dump(1);
        const std::string& line = findings.Value()[0];
        EXPECT_EQ(line.rfind(copy.File(c.scene), 0), 0u) << line;
        EXPECT_NE(line.find(c.line), std::string::npos) << line;
    }
}

TEST(ContentChecker, TheLastSceneOfTheListHasNoNextLevelForItsFinishPanel)
{
    ContentCopy copy({"Level1"}, "Level1", [](json&) {});
    // The constructor has appended further scenes to the list, which would give Level1 a next
    // level. Writing the list again leaves Level1 alone in it, and so last, at build index 0.
    Write(copy.Root() / "scenes.json", json{{"scenes", {"Level1"}}});
    // The finding depends on the scene list only, so the search for reachable taps is switched
    // off.
    auto findings = spy::check::CheckContent(copy.Root(), {.reachability = false});
    ASSERT_TRUE(findings) << findings.Message();
    EXPECT_EQ(findings.Value(),
              std::vector<std::string>{copy.File("Level1") +
                                       R"(: object "Canvas/FinishPanel/NextButton": its button loads )"
                                       R"(the next level, but "Level1" is the last scene of the )"
                                       R"(scene list (build index 0))"});
}

TEST(ContentChecker, TheReachabilitySamplingFindsAGapInTheScenery)
{
    // A crate left open at the camera's side still lets a tap through from some pose.
    ContentCopy copy({"Level1"}, "Level1", [](json& o) {
        json& ball = *Find(o, "Ball 1");
        const json& p = ball["position"];
        // Copied out as numbers before anything is added: each push can move the array's elements,
        // after which ball and p would no longer be valid.
        const double x = p[0], y = p[1], z = p[2];
        auto wall = [&](const char* name, double dx, double dz, json scale) {
            o.push_back({{"name", name},
                         {"position", {x + dx, y, z + dz}},
                         {"scale", scale},
                         {"components", json::array({{{"type", "BoxCollider"}}})}});
        };
        // Three panels stand 0.4 from the ball's centre, behind it and on both sides. Each is 0.9
        // wide but only 0.05 thick, and nothing is placed at the negative z side. In contrast to
        // the closed crate of WallIn, one pose that sees through the opening is enough to count as
        // reachable.
        wall("Crate Back", 0, 0.4, {0.9, 0.9, 0.05});
        wall("Crate Left", -0.4, 0, {0.05, 0.9, 0.9});
        wall("Crate Right", 0.4, 0, {0.05, 0.9, 0.9});
    });
    auto findings = spy::check::CheckContent(copy.Root());
    ASSERT_TRUE(findings) << findings.Message();
    EXPECT_TRUE(findings.Value().empty()) << json(findings.Value()).dump(1);
}

TEST(ContentChecker, APropThatReactsToTapsDoesNotHideAFindable)
{
    // A designer's crate over the key, tapped aside in play.
    ContentCopy copy({"Meadow"}, "Meadow", [](json& o) {
        json& key = *Find(o, "Key");
        // The same slab that hides the key as "Rock" in the table of faults, at the same place and
        // size. The added ClickEvent is what makes the difference between one finding and none.
        o.push_back({{"name", "Crate"},
                     {"position", {key["position"][0], key["position"][1], -0.5}},
                     {"components",
                      json::array({{{"type", "BoxCollider"}, {"size", {3, 3, 0.2}}}, {{"type", "ClickEvent"}}})}});
    });
    auto findings = spy::check::CheckContent(copy.Root());
    ASSERT_TRUE(findings) << findings.Message();
    EXPECT_TRUE(findings.Value().empty()) << json(findings.Value()).dump(1);
}

TEST(CheckCommand, TheShippedContentIsClean)
{
    // The source folder, as a designer runs it; the pictures and sounds the build makes come
    // from the built content.
    for (const std::filesystem::path& content : {kSource, kBuilt}) {
        SCOPED_TRACE(content.string());
        spytest::CommandResult r = spytest::RunCommand({SPYGLASS_BINARY, "check", content.string()});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // Findings are printed to stdout, so an empty text means none were reported.
        EXPECT_EQ(r.out, "");
    }
}

TEST(CheckCommand, ABrokenReferenceAndAWalledInFindableExitWithOneAndALineEach)
{
    // Two faults of different kinds in one scene. Each line looks its object up again, so the push
    // inside WallIn cannot spoil an earlier reference.
    ContentCopy copy({"Cover", "Level1", "Level2"}, "Level1", [](json& o) {
        ComponentOf(*Find(o, "Manager"), "HiddenObjectManager")["comboCounterText"] = "Canvas/Combo/Missing";
        WallIn(o, "Candle 3");
    });
    spytest::CommandResult r = spytest::RunCommand({SPYGLASS_BINARY, "check", copy.Root().string()});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string file = copy.File("Level1");
    // Compared whole, which fixes the order as well: the broken reference comes before the
    // unreachable object. The number of poses is part of the text, so a change to the sampling or
    // to the level's camera changes this line.
    EXPECT_EQ(r.out, file +
                         R"(: object "Manager", component "HiddenObjectManager", field "comboCounterText": no )"
                         R"(object "Canvas/Combo/Missing" in this file)"
                         "\n" +
                         file +
                         R"(: object "Candle 3", component "HiddenObject": no tap can reach it: hidden )"
                         R"(behind scenery from all 708 camera poses sampled)"
                         "\n");
    // The summary goes to stderr and leaves stdout with one line per finding.
    EXPECT_NE(r.err.find("2 findings"), std::string::npos) << r.err;

    // Without the reachability search only the broken reference remains, and one finding is still
    // enough for status 1.
    spytest::CommandResult quick =
        spytest::RunCommand({SPYGLASS_BINARY, "check", copy.Root().string(), "--no-reachability"});
    EXPECT_EQ(quick.status, 1);
    EXPECT_EQ(spytest::LineCount(quick.out), 1u) << quick.out;
}

TEST(CheckCommand, UnreadableContentAndBadArgumentsExitWithTwoAndOneLine)
{
    spytest::ScratchDir dir("spyglass-check");
    ContentCopy malformed({"Level1"}, "Level1", [](json&) {});
    // Overwrites the scene after ContentCopy has written it. The text stops in the middle of an
    // array, so it cannot be parsed.
    std::ofstream(malformed.Root() / "scenes" / "Level1.json") << R"({"objects": [)";
    // Two files that do not read: both are named, each on a line of its own.
    ContentCopy twoBroken({"Level1", "Level2"}, "Level1", [](json&) {});
    // A level and an asset are broken together to show that reading goes on after the first
    // failure. Level1 itself is intact, but it names the broken asset and so gets a line too.
    std::ofstream(twoBroken.Root() / "scenes" / "Level2.json") << R"({"objects": [)";
    std::ofstream(twoBroken.Root() / "Data" / "ClickData.json") << R"({"type": "ClickData", )";
    {
        spytest::CommandResult r = spytest::RunCommand({SPYGLASS_BINARY, "check", twoBroken.Root().string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(spytest::LineCount(r.err), 3u) << "the asset, the level that names it, the other level: " << r.err;
        EXPECT_NE(r.err.find("ClickData.json"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Level2.json"), std::string::npos) << r.err;
    }
    // This file is valid JSON. It fails on a component type that the program does not know, and
    // that counts as unreadable content with status 2, not as a finding with status 1.
    ContentCopy unknownType({"Level1"}, "Level1", [](json& o) {
        o.push_back({{"name", "Odd"}, {"components", json::array({{{"type", "NoSuchComponent"}}})}});
    });
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The paths point into the copies declared above, which therefore have to live until the loop
    // is done. The folder "none" is never created.
    const std::vector<Case> cases{
        {{malformed.Root().string()}, "Level1.json"},
        {{twoBroken.Root().string()}, "ClickData.json"},
        {{unknownType.Root().string()}, "NoSuchComponent"},
        {{(dir.Path() / "none").string()}, "is not a content folder"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{kBuilt.string(), kSource.string()}, "one content folder at a time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> args{SPYGLASS_BINARY, "check"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        spytest::CommandResult r = spytest::RunCommand(args);
        EXPECT_EQ(r.status, 2);
        // Nothing may appear on stdout, so a script that reads findings from there cannot mistake
        // an error for one.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("spyglass check: ", 0), 0u) << r.err;
    }
}
