/*
 * Drives the scene reloader against a running headless world whose content folder is a scratch
 * copy, so the scene file can be broken and mended freely. The fixture loads the level and orbits
 * the camera with a queued mouse drag; a test then makes its reloader, changes the file on disk
 * and calls Poll, which does the reload itself. Poll returns an empty string both when nothing
 * changed and when a reload worked, so the tests read the Reloads count beside it. The main
 * camera, the input state and the preferences are reached through global accessors, so they need
 * the fixture's world to be up first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/watch/SceneReloader.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/headless/ScriptedInput.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/services/Preferences.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRaycaster.h"
#include "engine/ui/UIRect.h"
#include "tests/support/Command.h"
#include "tests/support/ScratchDir.h"

using namespace spy;
using nlohmann::json;

namespace {

// The tests write to a copy of this folder, so the built content stays the same for whatever else
// reads it.
const std::filesystem::path kBuilt = SPYGLASS_BUILT_CONTENT;

/// The first level of a copy of the built content, headless and mouse-driven, its camera
/// orbited away from where it starts.
struct ReloadFixture : ::testing::Test {
    // Declared first because the two paths below are initialised from it. Members are destroyed in
    // reverse order, so the world goes before this directory object does.
    spytest::ScratchDir dir{"spyglass-watch"};
    std::filesystem::path content = dir.Path() / "content";
    std::filesystem::path sceneFile = content / "scenes" / "Level1.json";
    HeadlessWorld hw;
    LogCapture log;
    Vec3 start{0.0f};

    // A fatal failure in here keeps the test body from running, so the tests use the world and the
    // camera without checking them again.
    void SetUp() override
    {
        std::filesystem::copy(kBuilt, content, std::filesystem::copy_options::recursive);
        HeadlessConfig config;
        config.content = content;
        auto made = CreateHeadlessWorld(std::move(config));
        ASSERT_TRUE(made) << made.Message();
        hw = std::move(made).Value();
        InputState::Current().SetMouseDriven(true);
        ASSERT_TRUE(hw.world->LoadSceneNow("Level1"));
        Frames(5);
        start = Camera::Main()->Owner().Position();
        // Thirteen input frames make one drag: the button goes down at (700, 400), is held through
        // i = 11, and is released at i = 12 at (1000, 472), which is 700 + 25 * 12 and 400 + 6 *
        // 12.
        for (int i = 0; i <= 12; ++i) {
            InputFrame f;
            f.mousePresent = true;
            f.mousePosition = Vec2(700.0f + 25.0f * static_cast<float>(i), 400.0f + 6.0f * static_cast<float>(i));
            f.held[0] = i < 12;
            f.pressed[0] = i == 0;
            f.released[0] = i == 12;
            hw.input->Push(f);
        }
        // Thirteen frames for the queued inputs, then 90 more for the camera to come to rest. The
        // tests compare poses to within 1e-4 across later frames, so a camera still gliding would
        // fail them.
        Frames(13 + 90);
    }

    // Steps the world alone. Poll and AfterFrame belong to the reloader, and a test that needs
    // them calls them itself.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) hw.world->Step();
    }

    /// Rewrites the scene file with `edit` applied; the file's time moves on.
    void EditScene(const std::function<void(json&)>& edit)
    {
        // The stream is a temporary that closes at the end of this statement, before Rewrite opens
        // the same file for writing.
        json doc = json::parse(std::ifstream(sceneFile));
        edit(doc);
        Rewrite(doc.dump());
    }
    void Rewrite(const std::string& text)
    {
        // Two quick writes can land on the same file time, which would look like no change.
        // Setting the time to one second past the previous one makes each rewrite differ, even
        // when several follow at once: three in a row end three seconds on.
        auto before = std::filesystem::last_write_time(sceneFile);
        // The temporary stream flushes and closes here. A write that came after the next line
        // would replace the time set there.
        std::ofstream(sceneFile) << text;
        std::filesystem::last_write_time(sceneFile, before + std::chrono::seconds(1));
    }
};

void ExpectNear(Vec3 a, Vec3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

} // namespace

TEST_F(ReloadFixture, AChangedSceneFileReloadsInPlaceKeepingTheCameraPoseAndTheStore)
{
    watch::SceneReloader reloader(*hw.world, *hw.content);
    ASSERT_EQ(reloader.WatchedFiles().front(), sceneFile);
    EXPECT_EQ(reloader.Poll(), "") << "nothing changed yet";
    EXPECT_EQ(reloader.Reloads(), 0);

    const Vec3 orbited = Camera::Main()->Owner().Position();
    ASSERT_GT(glm::distance(orbited, start), 0.5f) << "the drag orbited the camera";
    const Quat turned = Camera::Main()->Owner().Rotation();
    // The read at the end falls back to 10, so a store that lost its value in the reload would
    // give 10 and not 4.
    Prefs().SetInt("AvailableClicks", 4);
    SceneObject* oldTable = hw.world->FindObject("Table");
    ASSERT_TRUE(oldTable);
    EditScene([](json& doc) {
        for (json& o : doc["objects"])
            if (o["name"] == "Table") o["position"] = {0, 1.5, 1.2};
    });
    EXPECT_EQ(reloader.Poll(), "");
    EXPECT_EQ(reloader.Reloads(), 1);
    // AfterFrame follows each step, as the reloader's part of the frame. The pose is compared
    // after the very first frame as well as after the last, so neither a one-frame jump nor a slow
    // drift gets by.
    for (int i = 0; i < 60; ++i) {
        hw.world->Step();
        reloader.AfterFrame();
        if (i == 0) ExpectNear(Camera::Main()->Owner().Position(), orbited);
    }
    ExpectNear(Camera::Main()->Owner().Position(), orbited);
    const Quat now = Camera::Main()->Owner().Rotation();
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1 for
    // an unchanged view; hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(now, turned)), 1.0f, 1e-5f) << "the camera still looks where it looked";
    // Looked up afresh, because the reload builds the scene again from the file and the earlier
    // pointer can't be relied on.
    SceneObject* table = hw.world->FindObject("Table");
    ASSERT_TRUE(table);
    EXPECT_FLOAT_EQ(table->Position().y, 1.5f) << "the scene is the new file's";
    EXPECT_EQ(Prefs().GetInt("AvailableClicks", 10), 4);
    for (const LogLine& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(ReloadFixture, ASaveOfTheEditorBesideItReloadsTheScene)
{
    // Made before the editor runs, so that the editor's save counts as a change to what this
    // reloader has already seen.
    watch::SceneReloader reloader(*hw.world, *hw.content);
    ASSERT_TRUE(hw.world->FindObject("Table"));
    // The height is kept as a number, not read later through a pointer, since the reload replaces
    // the scene's objects.
    const float was = hw.world->FindObject("Table")->Position().y;
    const std::filesystem::path script = dir.Path() / "edits.json";
    std::ofstream(script) << R"([{"select": "Table"}, {"move": [0, 0.5, 0]}, {"save": true}])";
    // The editor is a separate process that has ended by the next line. Nothing here moves the
    // file's time on as Rewrite does, so the reloader has to notice the save from what the editor
    // leaves on disk.
    spytest::CommandResult r = spytest::RunCommand(
        {SPYGLASS_BINARY, "edit", "Level1", "--content", content.string(), "--script", script.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(reloader.Poll(), "") << "the saved file, mark and all, loads";
    EXPECT_EQ(reloader.Reloads(), 1) << "the save, renamed over the file, is seen";
    EXPECT_FLOAT_EQ(hw.world->FindObject("Table")->Position().y, was + 0.5f);
}

TEST_F(ReloadFixture, AFileThatNoLongerLoadsLeavesTheRunningSceneAsItWas)
{
    watch::SceneReloader reloader(*hw.world, *hw.content);
    // The pointers are kept for comparing identity: a scene torn down and rebuilt with equal
    // contents would still fail the checks below.
    Scene* running = hw.world->ActiveScene();
    SceneObject* table = hw.world->FindObject("Table");
    const Vec3 pose = Camera::Main()->Owner().Position();
    struct Case {
        const char* what;
        std::string text;
        std::string error;
        /// How the banner's line starts: file names within the content folder.
        std::string shown;
    };
    // Read before the loop, which overwrites the file with broken text.
    const std::string good = json::parse(std::ifstream(sceneFile)).dump();
    // The two cases fail at different depths: the first is not JSON at all, the second parses and
    // fails on a component type nobody registered.
    for (const Case& c :
         {Case{"malformed JSON", R"({"objects": [)", sceneFile.string(), "scenes/Level1.json: malformed JSON"},
          Case{"an unknown component", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})", "Nope",
               "scenes/Level1.json: object \"X\", component \"Nope\""}}) {
        SCOPED_TRACE(c.what);
        Rewrite(c.text);
        std::string error = reloader.Poll();
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
        EXPECT_TRUE(reloader.Banner().Text().starts_with("Reload failed: " + c.shown)) << reloader.Banner().Text();
        EXPECT_EQ(reloader.Banner().Text().find(content.string()), std::string::npos) << "names within the content";
        // An empty result means there is nothing new to report, not that the file loads: the
        // broken text is still on disk here.
        EXPECT_EQ(reloader.Poll(), "") << "shown once, until the file changes again";
        EXPECT_TRUE(reloader.Banner().IsShown()) << "and it stays on the screen meanwhile";
        EXPECT_EQ(hw.world->ActiveScene(), running);
        EXPECT_EQ(hw.world->FindObject("Table"), table);
        hw.world->Step();
        ExpectNear(Camera::Main()->Owner().Position(), pose);
    }
    Rewrite(good);
    EXPECT_EQ(reloader.Poll(), "") << "mended, it loads again";
    // Failed attempts are not counted, so two failures and one success give 1.
    EXPECT_EQ(reloader.Reloads(), 1);
    EXPECT_FALSE(reloader.Banner().IsShown());
}

// The banner is the world's own UI: a canvas over every other one, kept across loads, that the
// normal renderer draws and no tap lands on.
TEST_F(ReloadFixture, AFailedReloadShowsItsLineOverTheGameUntilAReloadWorksOrTheSceneChanges)
{
    watch::SceneReloader reloader(*hw.world, *hw.content);
    const std::string good = json::parse(std::ifstream(sceneFile)).dump();
    const std::string name(watch::ReloadBanner::kObjectName);
    EXPECT_FALSE(hw.world->FindPath(name)) << "nothing is added to a world whose reloads work";

    // Finds the label anew at each call and gives null while the banner does not exist, so no
    // pointer is held across reloads and scene loads.
    auto label = [&]() -> TextLabel* {
        SceneObject* text = hw.world->FindPath(name + "/Plate/Text");
        return text ? text->GetComponent<TextLabel>() : nullptr;
    };
    // A failed ASSERT in this lambda leaves the lambda only; the test itself goes on after it.
    auto expectShown = [&](const std::string& error) {
        // FindObject stands for visible and FindPath for existing: once the banner is hidden, the
        // first gives null while the second still finds it.
        SceneObject* banner = hw.world->FindObject(name);
        ASSERT_TRUE(banner) << "active in the world";
        EXPECT_EQ(banner->GetScene(), &hw.world->PersistentScene());
        ASSERT_TRUE(label());
        EXPECT_TRUE(label()->IsActiveAndEnabled());
        EXPECT_NE(label()->Text().find(error), std::string::npos) << label()->Text();
        Canvas* canvas = banner->GetComponent<Canvas>();
        ASSERT_TRUE(canvas);
        EXPECT_TRUE(canvas->IsRootCanvas());
        std::vector<Canvas*> canvases;
        hw.world->FindAll(canvases);
        for (Canvas* other : canvases) {
            if (other == canvas) continue;
            // Strictly less, because a canvas with an equal order would leave it open which of the
            // two is drawn on top.
            EXPECT_LT(other->sortingOrder, canvas->sortingOrder) << other->Owner().Path();
        }
        // Across the top of the screen, where the HUD's plates begin below it.
        auto* plate = hw.world->FindPath(name + "/Plate")->GetComponent<UIRect>();
        // Screen y grows upwards here, so 720 is the top edge.
        const Vec3 top = plate->Owner().Position();
        EXPECT_NEAR(top.y, 720.0f, 1.0f) << "hangs from the top edge";
        // The plate's size is in canvas units; the scale factor turns it into pixels. One pixel of
        // the 1280 is left for rounding.
        EXPECT_GE(plate->Size().x * canvas->ScaleFactor(), 1279.0f) << "spans the screen";
        // No tap lands on it: what the UI finds under the strip is the game's.
        std::vector<UIHit> hits;
        // The points lie 8 and 25 pixels below the top edge, in the middle and towards both sides.
        for (Vec2 point : {Vec2(640.0f, 712.0f), Vec2(1200.0f, 695.0f), Vec2(60.0f, 695.0f)}) {
            UIEventSystem::Current()->RaycastAll(point, hits);
            for (const UIHit& hit : hits) EXPECT_NE(hit.canvas, canvas) << "a tap at " << point.x << "," << point.y;
        }
    };

    Rewrite(R"({"objects": [)");
    const std::string first = reloader.Poll();
    ASSERT_FALSE(first.empty());
    expectShown(sceneFile.filename().string());
    Frames(3);
    expectShown(sceneFile.filename().string());

    Rewrite(good);
    EXPECT_EQ(reloader.Poll(), "");
    ASSERT_EQ(reloader.Reloads(), 1);
    Frames(1);
    EXPECT_FALSE(hw.world->FindObject(name)) << "gone after a good reload";
    ASSERT_TRUE(hw.world->FindPath(name)) << "kept, hidden, for the next failure";

    Rewrite(R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    EXPECT_FALSE(reloader.Poll().empty());
    expectShown("Nope");
    ASSERT_TRUE(hw.world->LoadSceneNow("Level2"));
    // The scene changed without any file being mended, and this Poll is what takes the banner
    // down.
    EXPECT_EQ(reloader.Poll(), "");
    EXPECT_FALSE(reloader.Banner().IsShown()) << "the failure was the last scene's";
    EXPECT_FALSE(hw.world->FindObject(name));
    std::size_t banners = 0;
    // Objects of that name that belong to no scene are left out; each one that is in a scene adds
    // 1.
    for (SceneObject* root : SceneObject::Named(name)) banners += root->GetScene() != nullptr;
    EXPECT_EQ(banners, 1u) << "one banner, made once";
}
