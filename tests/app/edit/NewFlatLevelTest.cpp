#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/edit/EditSession.h"
#include "app/sim/ScenarioRunner.h"
#include "tests/support/Command.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/VirtualDisplay.h"

using nlohmann::json;

namespace {

const std::filesystem::path kSource = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "content";
const std::filesystem::path kBuilt = SPYGLASS_BUILT_CONTENT;

std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

json ReadJson(const std::filesystem::path& file) { return json::parse(Read(file), nullptr, true, true); }

} // namespace

TEST(NewFlatLevel, APictureBecomesALevelAtTheEndOfTheListWithAButtonAndItsRegionsBecomeItsTargets)
{
    spytest::ScratchDir dir("spyglass-new-flat");
    const std::filesystem::path content = dir.Path() / "content";
    // The built content: the source's JSON with the pictures and sounds the build makes.
    std::filesystem::copy(kBuilt, content, std::filesystem::copy_options::recursive);
    const std::vector<std::string> before = ReadJson(content / "scenes.json")["scenes"].get<std::vector<std::string>>();
    const std::filesystem::path picture = kBuilt / "textures/Pond.png";
    const std::filesystem::path script = dir.Path() / "regions.json";
    std::ofstream(script) << R"([{"region": {"name": "Duck", "rect": [470, 385, 135, 85]}},
        {"region": {"name": "Frog", "rect": [755, 430, 120, 70]}}, {"save": true}])";

    spytest::CommandResult r = spytest::RunCommand({SPYGLASS_BINARY, "edit", "--new-flat", picture.string(), "Lake",
                                                    "--content", content.string(), "--script", script.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // At the end of the list: every other level keeps its build index.
    std::vector<std::string> after = ReadJson(content / "scenes.json")["scenes"].get<std::vector<std::string>>();
    std::vector<std::string> expected = before;
    expected.push_back("Lake");
    EXPECT_EQ(after, expected);
    EXPECT_EQ(Read(content / "textures/Lake.png"), Read(picture));
    const std::string scene = Read(content / "scenes/Lake.json");
    EXPECT_TRUE(scene.starts_with(spy::edit::kEditorMark)) << "the generator leaves the level to the editor";
    json level = ReadJson(content / "scenes/Lake.json");
    json manager, duck;
    for (const json& o : level["objects"]) {
        if (o["name"] == "Manager") manager = o["components"][0];
        if (o["name"] == "Duck") duck = o;
    }
    EXPECT_EQ(manager["TargetObjs"], json::parse(R"(["Duck", "Frog"])"));
    EXPECT_EQ(duck["components"][1]["UISprite"], "sprites/Lake/Duck");
    EXPECT_EQ(ReadJson(content / "sprites/Lake/Duck.json")["rect"], json::parse("[470, 250, 135, 85]"))
        << "the icon is the region, counted from the picture's bottom";
    // The level select has a button that loads it.
    const std::string select = Read(content / "scenes/LevelSelector.json");
    EXPECT_FALSE(select.starts_with("//")) << "the level select stays the generator's";
    EXPECT_NE(select.find("\"LevelName\": \"Lake\""), std::string::npos);

    // Played: the button opens it and the two targets end it.
    const std::filesystem::path scenario = dir.Path() / "lake.json";
    std::ofstream(scenario) << json{
        {"content", content.string()},
        {"scene", "LevelSelector"},
        {"screen", {1280, 720}},
        {"steps", json::parse(R"([{"frames": 3}, {"click": "Canvas/Levels/LakeButton"}, {"seconds": 0.3},
                                        {"tap": {"object": "Duck"}}, {"seconds": 0.3}, {"tap": {"object": "Frog"}},
                                        {"seconds": 0.3}])")},
        {"report", {"Canvas/GameEndPanel"}}};
    spy::sim::Outcome played = spy::sim::RunScenarioFile(scenario);
    ASSERT_EQ(played.exitCode, 0) << played.error;
    EXPECT_EQ(played.report["scene"]["name"], "Lake");
    EXPECT_TRUE(played.report["objects"]["Canvas/GameEndPanel"]["activeInHierarchy"].get<bool>());

    // A name taken, a picture that does not read: one line, nothing written.
    const std::string listNow = Read(content / "scenes.json");
    for (const auto& [name, file, problem] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"Lake", picture.string(), "there is a scene \"Lake\" already"},
             {"Bay", script.string(), "the picture is a PNG or JPEG file"},
             {"Bad/Name", picture.string(), "is not a level name"}}) {
        SCOPED_TRACE(name);
        r = spytest::RunCommand({SPYGLASS_BINARY, "edit", "--new-flat", file, name, "--content", content.string(),
                                 "--script", script.string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(problem), std::string::npos) << r.err;
        EXPECT_EQ(Read(content / "scenes.json"), listNow);
        EXPECT_FALSE(std::filesystem::exists(content / "scenes/Bay.json"));
    }
}

TEST(NewFlatLevel, TheGeneratorLeavesEditorSavedScenesAloneAndKeepsTheLevelsTheEditorMade)
{
    spytest::ScratchDir dir("spyglass-generator");
    std::filesystem::copy(std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tools", dir.Path() / "tools",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(kSource, dir.Path() / "content", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir.Path() / "docs");
    const std::filesystem::path meadow = dir.Path() / "content/scenes/Meadow.json";
    const std::string edited = std::string(spy::edit::kEditorMark) + "\n{\"objects\": []}\n";
    std::ofstream(meadow) << edited;
    const std::string select = Read(dir.Path() / "content/scenes/LevelSelector.json");
    std::filesystem::remove(dir.Path() / "content/scenes/Workshop.json");

    const std::filesystem::path python = spytest::FindOnPath("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    spytest::CommandResult r = spytest::RunCommand({python.string(), (dir.Path() / "tools/make_content.py").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("content/scenes/Meadow.json: saved by spyglass edit, left as it is"), std::string::npos)
        << r.out;
    EXPECT_EQ(Read(meadow), edited);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "content/scenes/Workshop.json")) << "the others are written";
    std::vector<std::string> scenes = ReadJson(dir.Path() / "content/scenes.json")["scenes"];
    EXPECT_EQ(scenes.back(), "Pond") << "the level the editor made stays at the end of the list";
    EXPECT_EQ(Read(dir.Path() / "content/scenes/LevelSelector.json"), select) << "with its button";
}
