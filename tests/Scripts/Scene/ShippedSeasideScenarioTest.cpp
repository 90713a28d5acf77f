#include <algorithm>
#include <cmath>
#include <regex>

#include <gtest/gtest.h>

#include "app/sim/ScenarioRunner.h"

using nlohmann::json;

namespace {

const std::filesystem::path kScenario = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "content/scenarios/seaside.json";

/// Every description of `name`, in the order of the steps.
std::vector<json> Described(const json& report, const std::string& name)
{
    std::vector<json> out;
    for (const json& d : report["described"])
        if (d["name"] == name) out.push_back(d["object"]);
    return out;
}

const json& Component(const json& object, const std::string& type) { return object["components"][type]; }

std::vector<float> Position(const json& object) { return object["position"].get<std::vector<float>>(); }

} // namespace

TEST(ShippedSeasideScenario, TheFlatLevelIsPlayedToItsEndWithADialogDropsAndEveryKindOfTapReaction)
{
    spy::sim::Outcome out = spy::sim::RunScenarioFile(kScenario);
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const json& r = out.report;
    EXPECT_EQ(r["scene"]["name"], "Seaside");
    std::vector<std::string> infos;
    for (const json& line : r["log"]) {
        EXPECT_EQ(line["level"], "info") << line["text"];
        infos.push_back(line["text"]);
    }

    // The level finished: every target found, the end panel open with the time.
    EXPECT_TRUE(r["objects"]["Canvas/GameEndPanel"]["activeInHierarchy"].get<bool>());
    const std::vector<json> time = Described(r, "Canvas/GameEndPanel/Time");
    ASSERT_EQ(time.size(), 1u);
    EXPECT_TRUE(std::regex_match(time[0]["text"].get<std::string>(), std::regex("00:00:\\d\\d"))) << time[0]["text"];
    int found = 0;
    for (const json& s : r["sounds"]) found += s["source"] == "Manager/Found";
    EXPECT_EQ(found, 4) << "two targets tapped, two dropped";

    // The dialog: one line per press, the third after the language changed, then closed and
    // the hint shown.
    const std::vector<json> lines = Described(r, "Canvas/DialogPanel/Text");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["text"], "Ahoy! The storm scattered my things along the shore.");
    EXPECT_EQ(lines[1]["text"], "I will help. The shell goes in the bucket, the bottle back in the boat.");
    EXPECT_EQ(lines[2]["text"], "Спасибо! Нажмите на морскую звезду и загляните под ящик за якорем.");
    EXPECT_FALSE(Described(r, "Canvas/DialogPanel")[0]["active"].get<bool>());
    EXPECT_TRUE(Described(r, "Canvas/HintBack")[0]["active"].get<bool>()) << "the dialog's end shows the hint";
    EXPECT_EQ(
        Component(r["objects"]["Canvas/DialogPanel"], "Scripts.Core.Main.System.DialogPanel")["CurrentDialogIndex"], 3);
    EXPECT_EQ(r["statics"]["Scripts.Core.Model.GlobalSetting"]["CurrentLanguage"], "Русский");

    // The camera, zoomed out at the picture's left edge: inside the picture (20.48 x 11.52
    // units: 2048 x 1152 texels at 100 per unit, centred where the picture object stands),
    // with the view's left edge on the picture's.
    const std::vector<float> picture = Position(r["objects"]["Picture"]);
    const std::vector<json> cameras = Described(r, "Main Camera");
    ASSERT_EQ(cameras.size(), 4u);
    const float aspect = 1280.0f / 720.0f;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        SCOPED_TRACE(i);
        const float size = Component(cameras[i], "Camera")["orthographicSize"];
        const std::vector<float> at = Position(cameras[i]);
        EXPECT_LE(std::abs(at[0] - picture[0]) + size * aspect, 10.24f + 1e-3f);
        EXPECT_LE(std::abs(at[1] - picture[1]) + size, 5.76f + 1e-3f);
    }
    const float zoomedOut = Component(cameras[0], "Camera")["orthographicSize"];
    EXPECT_NEAR(zoomedOut, 3.4f, 1e-4f) << "the wheel in by 3, then out by 1";
    EXPECT_NEAR(Position(cameras[0])[0] - zoomedOut * aspect, picture[0] - 10.24f, 1e-3f) << "at the left edge";
    EXPECT_NEAR(Component(cameras[1], "Camera")["orthographicSize"].get<float>(), 2.4f, 1e-4f) << "the pinch";
    EXPECT_EQ(Component(cameras[2], "Camera")["orthographicSize"], 5.4) << "all the way out again";
    EXPECT_EQ(Position(cameras[2]), (std::vector<float>{0.0f, -0.5f, -10.0f})) << "pinned where it shows it whole";
    // Zoomed in by one and panned down onto the picture's bottom edge before the shell's drag;
    // the finger carrying the shell 1.8 units to the right would have panned the view as far
    // to the left.
    EXPECT_NEAR(Component(cameras[3], "Camera")["orthographicSize"].get<float>(), 4.4f, 1e-4f);
    EXPECT_NEAR(Position(cameras[3])[1] - 4.4f, picture[1] - 5.76f, 1e-3f) << "at the bottom edge";
    EXPECT_EQ(Position(cameras[3])[0], 0.0f) << "a drag in flight does not pan";

    // Drops: the bottle dropped on the bucket came back to the shore; the shell, carried by a
    // finger, was found by its drop into the bucket, which now shows it.
    EXPECT_EQ(Position(Described(r, "Bottle")[0]), (std::vector<float>{-2.4f, -0.6f, 0.0f}));
    const std::vector<json> shell = Described(r, "Shell");
    ASSERT_EQ(shell.size(), 2u);
    EXPECT_TRUE(shell[0]["active"].get<bool>());
    EXPECT_GT(Position(shell[0])[0], -2.4f + 1.0f) << "in flight towards the bucket";
    EXPECT_FALSE(shell[1]["active"].get<bool>()) << "hidden by its drop";
    // The shell's target is found by the drop itself: the first find of the level sounds in the
    // frame of the release, none at the bottle's wrong drop before it.
    std::vector<int> dropFrames, foundFrames;
    for (const json& d : r["described"])
        if (d["name"] == "Shell" || d["name"] == "Bottle") dropFrames.push_back(d["frame"]);
    for (const json& s : r["sounds"])
        if (s["source"] == "Manager/Found") foundFrames.push_back(s["frame"]);
    ASSERT_EQ(dropFrames.size(), 3u);
    ASSERT_FALSE(foundFrames.empty());
    EXPECT_GT(foundFrames[0], dropFrames[0]) << "the bottle in the bucket finds nothing";
    EXPECT_EQ(foundFrames[0], dropFrames[2]) << "found in the frame the shell is dropped";
    EXPECT_EQ(Component(r["objects"]["Bucket"], "SpriteRenderer")["sprite"], "textures/bucket_full.png#sprite");
    EXPECT_TRUE(r["objects"]["Boat/Bottle"]["active"].get<bool>()) << "the boat's drop event";
    EXPECT_EQ(r["statics"]["Scripts.Core.Main.Utility.DragObj.CurrentDragInfo"]["CurrentDropRegion"], "Boat")
        << "the pointer rests on the boat it dropped the bottle on";

    // The tap reactions.
    EXPECT_EQ(Component(r["objects"]["Umbrella"], "SpriteRenderer")["sprite"], "textures/umbrella_yellow.png#sprite")
        << "two taps, two pictures on";
    EXPECT_EQ(Component(r["objects"]["Lighthouse"],
                        "Scripts.Core.Main.Utility.ClickedFunction.MultipleClickEvent")["CurrentClickCount"],
              3);
    const std::vector<json> beam = Described(r, "Lighthouse/Beam");
    ASSERT_EQ(beam.size(), 1u);
    EXPECT_FALSE(beam[0]["active"].get<bool>()) << "lit by the first tap, out after the third";
    EXPECT_EQ(Component(r["objects"]["Ship"], "SpriteRenderer")["sprite"], "textures/ship_flag.png#sprite")
        << "the ship's timer answered the second tap";
    int horns = 0, cries = 0, surf = 0;
    for (const json& s : r["sounds"]) {
        horns += s["clip"] == "sounds/horn.wav";
        cries += s["clip"] == "sounds/gull.wav";
        surf += s["source"] == "Surf";
    }
    EXPECT_EQ(horns, 1);
    EXPECT_EQ(cries, 2) << "the girl's line and the tap";
    EXPECT_EQ(surf, 1);
    int shown = 0, hidden = 0;
    for (const json& eyelids : Described(r, "Crab/Eyelids")) (eyelids["active"].get<bool>() ? shown : hidden) += 1;
    EXPECT_GT(shown, 0) << "the crab blinks";
    EXPECT_GT(hidden, shown);
    EXPECT_TRUE(r["objects"]["Crate"].is_null()) << "destroyed at the end of its shake";
    EXPECT_NE(std::find(infos.begin(), infos.end(), "The crate breaks open"), infos.end());
    const json& gull = Component(r["objects"]["Seagull"], "Scripts.Core.Main.Utility.ClickedFunction.ToggleSprite");
    EXPECT_EQ(gull["SpriteList"][gull["currentIndex"].get<int>()],
              Component(r["objects"]["Seagull"], "SpriteRenderer")["sprite"])
        << "flapping on its timer";

    // The starfish's glow, a third of a second after the tap, is on its way past its size.
    const std::vector<json> glow = Described(r, "Starfish/Glow");
    ASSERT_EQ(glow.size(), 1u);
    EXPECT_TRUE(glow[0]["activeInHierarchy"].get<bool>());
    const float scale = glow[0]["localScale"][0];
    EXPECT_GT(scale, 1.0f);
    EXPECT_LT(scale, 2.2f * 1.3f);
}

// A drag that starts on the list of targets scrolls the list; the picture behind it stays. A
// drag on the picture pans it.
TEST(ShippedSeasideScenario, ADragOnTheListOfTargetsDoesNotPanThePictureBehindIt)
{
    auto drag = [](float y) { return json{{"drag", {{"from", {640, y}}, {"to", {400, y}}, {"frames", 10}}}}; };
    const json dialog = {{"click", "Canvas/DialogPanel"}};
    json scenario = {{"content", SPYGLASS_BUILT_CONTENT},
                     {"scene", "Seaside"},
                     {"steps",
                      {{{"frames", 3}},
                       dialog,
                       dialog,
                       dialog,
                       dialog,
                       {{"move", {640, 400}}},
                       {{"wheel", 1}},
                       {{"frames", 5}},
                       {{"describe", "Main Camera"}},
                       drag(80), // the list along the bottom
                       {{"frames", 3}},
                       {{"describe", "Main Camera"}},
                       drag(400),
                       {{"frames", 3}},
                       {{"describe", "Main Camera"}}}}};
    spy::sim::Outcome out = spy::sim::RunScenario(scenario, kScenario.parent_path());
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const std::vector<json> camera = Described(out.report, "Main Camera");
    ASSERT_EQ(camera.size(), 3u);
    EXPECT_EQ(Position(camera[1]), Position(camera[0])) << "the list's drag";
    EXPECT_GT(Position(camera[2])[0], Position(camera[1])[0] + 1.0f) << "a drag on the picture";
}
