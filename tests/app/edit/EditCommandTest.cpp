/*
 * Drives the scene editor through its script mode and compares what it reports with what it leaves
 * on disk. Each test gets its own copy of the built content, writes a list of steps as JSON, runs
 * the binary and then reads the scene file again. The checks go from saving without a change,
 * through single edits with undo and redo, to steps and scripts that are refused. The last test
 * also plays the edited levels in the scenario runner, so an edit must hold up in the game as well
 * as in the file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/edit/EditSession.h"
#include "app/sim/ScenarioRunner.h"
#include "tests/support/Command.h"
#include "tests/support/ScratchDir.h"

using nlohmann::json;

namespace {

// The source of the copies; the tests edit only the copy in their scratch folder.
const std::filesystem::path kBuilt = SPYGLASS_BUILT_CONTENT;

// Binary mode keeps line ends as they are, which the byte for byte comparisons depend on.
std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Line ends are dropped, so a missing newline at the end of a file does not show here.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// Lines of `after` that are new or changed against `before`, for edits that change a few
/// lines here and there.
std::vector<std::string> ChangedLines(const std::string& before, const std::string& after)
{
    const std::vector<std::string> a = Lines(before), b = Lines(after);
    std::vector<std::string> changed;
    // Both texts are walked together, looking ahead by one line. With a, b before and m, a, c
    // after, m is seen as inserted because a follows it, a matches, and c is reported in place of
    // b: the result is m, c.
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i, ++j;
        } else if (j + 1 < b.size() && i < a.size() && a[i] == b[j + 1]) {
            // Only the new text moves on, so the old line meets its match on the next pass. Two
            // lines inserted in a row would not be recognised as an insertion.
            changed.push_back(b[j++]);
        } else {
            // The line counts as replaced and both sides move on. Lines left over in the old text
            // add nothing, and the bounds checks above allow either index to run past its end.
            if (j < b.size()) changed.push_back(b[j]);
            ++i, ++j;
        }
    }
    return changed;
}

/// A copy of the built content to edit, and a way to run `spyglass edit --script` on it.
struct EditCommandTest : ::testing::Test {
    spytest::ScratchDir dir{"spyglass-edit"};
    // Built from dir, so it must stay declared after it.
    std::filesystem::path content = dir.Path() / "content";

    void SetUp() override { std::filesystem::copy(kBuilt, content, std::filesystem::copy_options::recursive); }

    spytest::CommandResult Edit(const std::string& scene, const json& steps)
    {
        const std::filesystem::path script = dir.Path() / "edits.json";
        // Every call overwrites the same script file, and the stream is closed before the command
        // starts.
        std::ofstream(script) << steps.dump();
        return spytest::RunCommand(
            {SPYGLASS_BINARY, "edit", scene, "--content", content.string(), "--script", script.string()});
    }

    /// The first root object of a scene with a component of `type`.
    std::string FirstWith(const std::string& scene, const std::string& type)
    {
        // The last argument lets the parser skip comments, which plain JSON does not allow.
        json doc = json::parse(Read(content / "scenes" / (scene + ".json")), nullptr, true, true);
        for (const json& o : doc["objects"])
            for (const json& c : o.value("components", json::array()))
                if (c["type"] == type) return o["name"];
        // An empty name means that no root object has the component; children are not searched.
        return {};
    }
};

} // namespace

TEST_F(EditCommandTest, EveryShippedSceneSavesByteForByteWhenNothingChanged)
{
    json list = json::parse(Read(content / "scenes.json"));
    // Keeps the loop from passing merely because the list is short or empty.
    ASSERT_GE(list["scenes"].size(), 10u);
    for (const json& name : list["scenes"]) {
        SCOPED_TRACE(name.get<std::string>());
        const std::filesystem::path file = content / "scenes" / (name.get<std::string>() + ".json");
        const std::string before = Read(file);
        // Saving is the only step, so any difference in the file would come from loading and
        // writing it.
        spytest::CommandResult r = Edit(name, json::array({{{"save", true}}}));
        ASSERT_EQ(r.status, 0) << r.err;
        // The whole report is compared: no changes, and the path that was saved.
        EXPECT_EQ(json::parse(r.out), (json{{"changes", json::array()}, {"saved", file.string()}}));
        EXPECT_EQ(Read(file), before);
    }
}

TEST_F(EditCommandTest, AMoveAndASetChangeExactlyThoseLinesAndWithAnUndoBetweenNone)
{
    const std::string object = FirstWith("Level1", "HiddenObject");
    ASSERT_FALSE(object.empty());
    const std::filesystem::path file = content / "scenes/Level1.json";
    const std::string before = Read(file);
    json doc = json::parse(before);
    // Points into doc, which must therefore not be changed while entry is in use. The position is
    // copied out below.
    json* entry = nullptr;
    for (json& o : doc["objects"])
        if (o["name"] == object) entry = &o;
    const json position = (*entry)["position"];

    spytest::CommandResult r = Edit("Level1", json::parse(R"([{"select": ")" + object + R"("}, {"move": [0, 0.5, 0]},
            {"set": {"component": "HiddenObject", "field": "animationDuration", "value": 0.35}}, {"save": true}])"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string after = Read(file);
    json moved = position;
    // The expected height follows the editor's path: add, narrow to float, print in the shortest
    // form, read back. A height of 0.3 thus becomes 0.8 and not 0.800000011920929.
    moved[1] = std::stod(fmt::format("{}", static_cast<float>(position[1].get<double>() + 0.5)));
    // A move is reported as a change to the field "position" of "transform". The 0.2 before the
    // set is not in the file: the check below erases the field and finds the original entry again,
    // so the report gives the value in effect.
    EXPECT_EQ(
        json::parse(r.out)["changes"],
        json::parse(R"([
        {"object": ")" +
                    object + R"(", "component": "transform", "field": "position", "before": )" + position.dump() +
                    R"(, "after": )" + moved.dump() + R"(},
        {"object": ")" +
                    object +
                    R"(", "component": "HiddenObject", "field": "animationDuration", "before": 0.2, "after": 0.35}])"));
    // The file: its mark, the position's y, and the new field (the line before it gains a comma).
    std::vector<std::string> changed = ChangedLines(before, after);
    // Four lines, of which the third is the neighbour that only gains a comma; its text depends on
    // the scene and is not checked.
    ASSERT_EQ(changed.size(), 4u) << after;
    EXPECT_EQ(changed[0], spy::edit::kEditorMark);
    EXPECT_EQ(changed[1], "    " + moved[1].dump() + ",");
    EXPECT_EQ(changed[3], R"(     "animationDuration": 0.35)");
    // The second check compares meaning where the first compared text: the original document with
    // just the position replaced must equal the saved one once the new field is taken out.
    json expected = doc;
    (*std::find_if(expected["objects"].begin(), expected["objects"].end(),
                   [&](const json& o) { return o["name"] == object; }))["position"] = moved;
    // Comments are allowed here because the saved file now starts with the editor's mark.
    json reread = json::parse(after, nullptr, true, true);
    for (json& o : reread["objects"])
        if (o["name"] == object)
            for (json& c : o["components"])
                if (c["type"] == "HiddenObject") {
                    EXPECT_EQ(c["animationDuration"], 0.35);
                    c.erase("animationDuration");
                }
    EXPECT_EQ(reread, expected) << "nothing else changed";

    // Puts the original back, so that the second run does not start from the scene just edited.
    std::ofstream(file, std::ios::binary) << before;
    // The move is undone at once; the set is undone, redone and undone again. Nothing remains in
    // effect at the save, so the report must be empty and the file must not even gain the editor's
    // mark.
    r = Edit("Level1", json::parse(R"([{"select": ")" + object + R"("}, {"move": [0, 0.5, 0]}, {"undo": 1},
        {"set": {"component": "HiddenObject", "field": "animationDuration", "value": 0.35}}, {"undo": 1}, {"redo": 1},
        {"undo": 1}, {"save": true}])"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["changes"], json::array());
    EXPECT_EQ(Read(file), before);
}

TEST_F(EditCommandTest, AFailingStepStopsTheRunWithOneLineAndABadScriptOrSceneRunsNothing)
{
    const std::filesystem::path file = content / "scenes/Level1.json";
    const std::string before = Read(file);
    const std::string object = FirstWith("Level1", "HiddenObject");
    // Status 1 is a step that failed while the script was running; status 2 is a script or scene
    // refused before any step ran.
    struct Case {
        const char* what;
        std::string scene;
        json steps;
        int status;
        std::string line;
    } cases[] = {
        {"an unknown object", "Level1", json::parse(R"([{"select": "Nope"}, {"save": true}])"), 1,
         "spyglass edit: step 1 (select): no object \"Nope\" in the scene\n"},
        {"an unknown field", "Level1",
         json::parse(R"([{"select": ")" + object +
                     R"("}, {"set": {"component": "HiddenObject", "field": "size", "value": 1}},
            {"save": true}])"),
         1, "HiddenObject has no field \"size\"\n"},
        {"a value of the wrong type", "Level1",
         json::parse(R"([{"select": ")" + object +
                     R"("}, {"set": {"component": "HiddenObject", "field": "objectType", "value": 3}},
            {"save": true}])"),
         1, "field \"objectType\": expected a string, got an integer\n"},
        {"a step with an unknown key", "Level1", json::parse(R"([{"save": true}, {"paint": "red"}])"), 2,
         "step 2: unknown step \"paint\"\n"},
        {"a set with an unknown key", "Level1",
         json::parse(R"([{"set": {"component": "A", "field": "b", "value": 1, "colour": 2}}])"), 2,
         "\"set\" has no key \"colour\"\n"},
        {"a scene that is not there", "Nowhere", json::parse(R"([{"save": true}])"), 2, "no scene \"Nowhere\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spytest::CommandResult r = Edit(c.scene, c.steps);
        EXPECT_EQ(r.status, c.status) << r.err;
        // The line may be only the end of the message, so several cases leave out the prefix with
        // the step number.
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        // One newline means exactly one finished line of error text.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        if (c.status == 1) {
            // A failed run still prints its report, with null where the path of the saved file
            // would be.
            EXPECT_EQ(json::parse(r.out)["saved"], nullptr) << "no step after the failed one ran";
        }
        if (c.status == 2) {
            // In the "paint" case a valid save comes before the bad step. The empty output and the
            // unchanged file show that the whole script is checked before its first step runs.
            EXPECT_EQ(r.out, "") << "no report";
        }
        EXPECT_EQ(Read(file), before);
    }

    // A script that is not JSON runs nothing.
    const std::filesystem::path broken = dir.Path() / "broken.json";
    // The closing bracket is left out, which makes the text invalid JSON.
    std::ofstream(broken) << R"([{"select": "Cup 1"}, {"save": true})";
    spytest::CommandResult notJson = spytest::RunCommand(
        {SPYGLASS_BINARY, "edit", "Level1", "--content", content.string(), "--script", broken.string()});
    EXPECT_EQ(notJson.status, 2);
    EXPECT_NE(notJson.err.find("malformed JSON"), std::string::npos) << notJson.err;
    EXPECT_EQ(std::count(notJson.err.begin(), notJson.err.end(), '\n'), 1) << notJson.err;
    EXPECT_EQ(notJson.out, "");

    // A scene that does not load opens nothing and writes nothing.
    std::ofstream(content / "scenes/Level2.json", std::ios::binary)
        << R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})";
    spytest::CommandResult r = Edit("Level2", json::parse(R"([{"save": true}])"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown component type \"Nope\""), std::string::npos) << r.err;
    // The scene must still hold exactly the text written above.
    EXPECT_EQ(Read(content / "scenes/Level2.json"),
              R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
}

namespace {

/// The component entry of `type` of the object at a root-to-leaf path of names, or null.
json ComponentIn(const json& doc, const std::string& path, const std::string& type)
{
    // The names are followed down level by level: list holds the objects to search next and found
    // the one last matched. For "Canvas/CarCounter/Title" the search goes from the roots to the
    // children of Canvas and then to those of CarCounter.
    const json* list = &doc["objects"];
    const json* found = nullptr;
    std::stringstream names(path);
    for (std::string name; std::getline(names, name, '/');) {
        found = nullptr;
        // There is no early exit, so of several objects with the same name the last one is taken.
        for (const json& o : *list)
            if (o["name"] == name) found = &o;
        // A name missing at any level ends the search with null, the same answer as for a
        // component that is not there.
        if (!found) return nullptr;
        // Static because list keeps a pointer to it after this pass of the loop; an object without
        // children gives an empty list to search.
        static const json none = json::array();
        list = found->contains("children") ? &(*found)["children"] : &none;
    }
    for (const json& c : found->value("components", json::array()))
        if (c["type"] == type) return c;
    return nullptr;
}

} // namespace

TEST_F(EditCommandTest, FindablesMadeAndUnmadeOnBothLevelSystemsArePlayedAsTheEditorLeftThem)
{
    // The game's own level: a findable given up, one of a new kind, and a model copy made one.
    spytest::CommandResult r = Edit("Level1", json::parse(R"([
        {"select": "Book 3"}, {"findable": false},
        {"select": "Ball 1"}, {"findable": {"kind": "Vase"}},
        {"add": {"model": "models/car_red.glb", "name": "Toy Car", "position": [2.5, 0.3, -0.5]}},
        {"findable": {"kind": "Car"}}, {"save": true}])"));
    ASSERT_EQ(r.status, 0) << r.err;
    json level = json::parse(Read(content / "scenes/Level1.json"), nullptr, true, true);
    EXPECT_EQ(ComponentIn(level, "Book 3", "HiddenObject"), nullptr);
    // The component names its counter, and the object of that name is looked up on the canvas
    // below.
    EXPECT_EQ(ComponentIn(level, "Ball 1", "HiddenObject")["uiElementName"], "VaseCounter");
    const json box = ComponentIn(level, "Toy Car", "BoxCollider");
    ASSERT_FALSE(box.is_null()) << "a collider for the taps";
    // The volume is compared with a small bound, so a collider that is flat or has no size fails.
    EXPECT_GT(box["size"][0].get<double>() * box["size"][1].get<double>() * box["size"][2].get<double>(), 0.01)
        << "around what the model draws: " << box.dump();
    EXPECT_EQ(ComponentIn(level, "Toy Car", "HiddenObject")["objectType"], "Car");
    // Each new kind's counter: a copy of the last one, on the next place of the grid, named for it.
    EXPECT_EQ(ComponentIn(level, "Canvas/VaseCounter", "UIRect")["anchoredPosition"], json::parse("[20, -164]"));
    EXPECT_EQ(ComponentIn(level, "Canvas/CarCounter", "UIRect")["anchoredPosition"], json::parse("[180, -164]"));
    EXPECT_EQ(ComponentIn(level, "Canvas/CarCounter/Title", "MultiLanguageTextTracker")["LanguageValue"][1]["Value"],
              "Car");

    const std::filesystem::path scenario = dir.Path() / "level1.json";
    // The scenario reads the edited copy, so the game plays what the editor saved. It taps both
    // new findables and also the book that was given up, which must then change nothing.
    std::ofstream(scenario) << json{
        {"content", content.string()},
        {"scene", "Level1"},
        {"prefs", {{"TutorialCompleted", 1}}},
        {"screen", {1280, 720}},
        {"steps", json::parse(R"([{"frames": 5}, {"tap": {"object": "Ball 1"}}, {"seconds": 0.5},
            {"tap": {"object": "Toy Car"}}, {"seconds": 0.5}, {"tap": {"object": "Book 3"}}, {"seconds": 0.5}])")},
        {"report",
         {"Canvas/VaseCounter/Value", "Canvas/VaseCounter/Title", "Canvas/CarCounter/Value", "Canvas/BookCounter/Value",
          "Toy Car", "Book 3"}}};
    spy::sim::Outcome played = spy::sim::RunScenarioFile(scenario);
    ASSERT_EQ(played.exitCode, 0) << played.error;
    const json& objects = played.report["objects"];
    // One found of one in the level: the counter follows the new kind both in its total and in its
    // progress.
    EXPECT_EQ(objects["Canvas/VaseCounter/Value"]["text"], "1/1") << objects.dump();
    EXPECT_EQ(objects["Canvas/VaseCounter/Title"]["text"], "Vase") << "not the copied counter's kind";
    EXPECT_EQ(objects["Canvas/CarCounter/Value"]["text"], "1/1");
    EXPECT_EQ(objects["Canvas/BookCounter/Value"]["text"], "0/2") << "the book given up is not counted";
    EXPECT_TRUE(objects["Book 3"]["activeInHierarchy"].get<bool>()) << "and a tap on it finds nothing";
    // An edit could leave the scene loadable yet raise errors in play; the log would show them.
    for (const json& line : played.report["log"]) EXPECT_NE(line["level"], "error") << line["text"];

    // A framework level: a target given up, and a model copy made the first target.
    r = Edit("Workshop", json::parse(R"([{"select": "Apple"}, {"findable": false},
        {"add": {"model": "models/car_red.glb", "name": "Toy Car", "position": [2.5, 0.3, -0.5]}},
        {"findable": {"target": 0}}, {"save": true}])"));
    ASSERT_EQ(r.status, 0) << r.err;
    json workshop = json::parse(Read(content / "scenes/Workshop.json"), nullptr, true, true);
    // Apple has left the list and the car stands at index 0, with the other four in order behind
    // it.
    EXPECT_EQ(ComponentIn(workshop, "Manager", "LevelManager")["TargetObjs"],
              json::parse(R"(["Toy Car", "Cup", "Book", "Ball", "Candle"])"));
    EXPECT_EQ(ComponentIn(workshop, "Apple", "HiddenObj"), nullptr);
    // The first scenario has already been played, so its file can be used again.
    std::ofstream(scenario) << json{
        {"content", content.string()},
        {"scene", "Workshop"},
        {"screen", {1280, 720}},
        {"steps", json::parse(R"([{"frames": 5}, {"tap": {"object": "Toy Car"}}, {"seconds": 0.5},
            {"tap": {"object": "Cup"}}, {"seconds": 0.5}, {"tap": {"object": "Book"}}, {"seconds": 0.5},
            {"tap": {"object": "Ball"}}, {"seconds": 0.5}, {"tap": {"object": "Candle"}}, {"seconds": 1}])")},
        {"report", {"Canvas/GameEndPanel", "Apple"}}};
    played = spy::sim::RunScenarioFile(scenario);
    ASSERT_EQ(played.exitCode, 0) << played.error;
    EXPECT_TRUE(played.report["objects"]["Canvas/GameEndPanel"]["activeInHierarchy"].get<bool>())
        << "the level ends with the new target found and without the one given up";
    // Giving up a target takes away its component and its place in the list, but the object itself
    // stays in the scene.
    EXPECT_TRUE(played.report["objects"]["Apple"]["activeInHierarchy"].get<bool>());
}
