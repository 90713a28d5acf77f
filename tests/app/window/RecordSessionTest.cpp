/*
 * Plays a scripted mouse session in an SDL window, records it to a scenario file and checks that a
 * replay ends with the same preferences, log, time and screen. Record seeds the store, pushes
 * events from the per-frame callback and leaves the last frame's values in the fixture, so it has
 * to run before those fields are read. The scenario is then replayed in the process, through the
 * command line, and once more with one tap removed, which has to be reported as a difference. A
 * separate test gives the play command unusable record arguments and expects exit status 2.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <nlohmann/json.hpp>

#include "app/sim/ScenarioRunner.h"
#include "app/window/WindowedRun.h"
#include "engine/backends/sdl_gl/SdlWindow.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/services/PreferencesStore.h"
#include "engine/spatial/Camera.h"
#include "tests/support/Command.h"
#include "tests/support/TestTypes.h"

using namespace spy;
using nlohmann::json;

namespace {

const std::filesystem::path kContent = SPYGLASS_BUILT_CONTENT;

/// Where a scene object shows in the window, in SDL window coordinates (top-left origin); the
/// window's drawable is its own size here.
Vec2 WindowPointOf(const std::string& object, const SdlWindow& window)
{
    SceneObject* target = World::Current().FindObject(object);
    Camera* camera = Camera::Main();
    // A missing object or camera gives (-1, -1), a point outside the window, instead of a failure
    // here.
    if (!target || !camera) return Vec2(-1.0f);
    Vec3 s = camera->WorldToScreenPoint(target->Position());
    // The camera's y counts up from the bottom and SDL's counts down from the top: in a 720-high
    // window, 700 becomes 20.
    return Vec2(s.x, static_cast<float>(window.Height()) - s.y);
}

SDL_Event Button(Uint32 type, const SdlWindow& window, Vec2 at, Uint8 button)
{
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window.Id();
    e.button.button = button;
    // The state follows from the type, so a press and its release cannot disagree with their
    // event.
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(at.x));
    e.button.y = static_cast<Sint32>(std::lround(at.y));
    return e;
}

SDL_Event Motion(const SdlWindow& window, Vec2 at)
{
    // Zeroed first, so the relative movement stays 0 and the position alone tells of the motion.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window.Id();
    e.motion.x = static_cast<Sint32>(std::lround(at.x));
    e.motion.y = static_cast<Sint32>(std::lround(at.y));
    return e;
}

SDL_Event Wheel(const SdlWindow& window, float notches)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window.Id();
    // The whole-notch field drops fractions while preciseY keeps them: 0.5 notches gives 0 here
    // and 0.5 there.
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

json ReadJson(const std::filesystem::path& file)
{
    std::ifstream in(file);
    // Throws on a missing or malformed file, which is why the test asserts that the file exists
    // before calling this.
    return json::parse(in);
}

/// A session on the first level, played with the mouse through SDL's event queue: a find, a
/// miss that spends the last click, a tap with none left, an orbit drag, a pan with the right
/// button, the wheel and a window resize, then the window is closed. The store starts with the
/// tutorial done and one click left.
struct RecordedSession : ::testing::Test {
    spytest::TempContent data;
    std::filesystem::path file;
    double liveTime = 0.0;
    std::uint64_t liveFrames = 0;
    json liveScreen;

    int Record()
    {
        {
            // The inner block ends this store's life before RunWindowed is given the same folder.
            auto store = PreferencesStore::Open(data.Root() / "preferences.db");
            EXPECT_TRUE(store) << store.Message();
            store.Value()->SetInt("TutorialCompleted", 1);
            store.Value()->SetInt("AvailableClicks", 1);
            // 95.25 is exact in binary, so it comes back from float to JSON unchanged and can be
            // compared with ==.
            store.Value()->SetFloat("Level_1_BestTime", 95.25f);
            EXPECT_TRUE(store.Value()->Save());
        }
        file = data.Root() / "session.json";
        WindowedOptions options;
        options.content = kContent;
        options.scene = "Level1";
        options.dataFolder = data.Root();
        options.recordFile = file;
        // Well beyond frame 90, where the script asks to quit.
        options.frameLimit = 400;
        options.width = 1280;
        options.height = 720;
        // Lives outside the callback, so frame 11 releases at the very point frame 10 pressed,
        // wherever the cup shows by then.
        Vec2 cup{-1.0f};
        options.onFrame = [&](World& world, SdlWindow& window) {
            const std::uint64_t frame = world.Time().FrameCount();
            // Overwritten on each call; what remains afterwards belongs to the last frame the
            // callback saw.
            liveTime = world.Time().Time();
            liveFrames = frame;
            liveScreen = json::array({Screen::Current().Width(), Screen::Current().Height()});
            // SDL copies the event into its queue, so the address of this short-lived parameter is
            // enough.
            auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
            // The back wall's middle is scenery from any pose the start can take: a miss.
            const Vec2 sky(640.0f, 20.0f), floor = WindowPointOf("Wall Back", window);
            switch (frame) {
            case 10:
                cup = WindowPointOf("Cup 1", window);
                push(Motion(window, cup));
                push(Button(SDL_MOUSEBUTTONDOWN, window, cup, SDL_BUTTON_LEFT));
                break;
            case 11: push(Button(SDL_MOUSEBUTTONUP, window, cup, SDL_BUTTON_LEFT)); break;
            case 20: push(Button(SDL_MOUSEBUTTONDOWN, window, floor, SDL_BUTTON_LEFT)); break;
            case 21: push(Button(SDL_MOUSEBUTTONUP, window, floor, SDL_BUTTON_LEFT)); break;
            // Beside the first: the miss's feedback over that point takes taps as UI does.
            case 25: push(Button(SDL_MOUSEBUTTONDOWN, window, floor + Vec2(150.0f, 0.0f), SDL_BUTTON_LEFT)); break;
            case 26: push(Button(SDL_MOUSEBUTTONUP, window, floor + Vec2(150.0f, 0.0f), SDL_BUTTON_LEFT)); break;
            case 30: push(Button(SDL_MOUSEBUTTONDOWN, window, sky, SDL_BUTTON_LEFT)); break;
            case 31:
            case 32:
            // Frames 31 to 33 move to x 680, 720 and 760 at y 30; the release on frame 34 is at
            // that last point.
            case 33: push(Motion(window, sky + Vec2(40.0f * static_cast<float>(frame - 30), 10.0f))); break;
            case 34: push(Button(SDL_MOUSEBUTTONUP, window, sky + Vec2(120.0f, 10.0f), SDL_BUTTON_LEFT)); break;
            case 40: push(Button(SDL_MOUSEBUTTONDOWN, window, Vec2(600, 300), SDL_BUTTON_RIGHT)); break;
            case 41: push(Motion(window, Vec2(660, 330))); break;
            case 42: push(Button(SDL_MOUSEBUTTONUP, window, Vec2(660, 330), SDL_BUTTON_RIGHT)); break;
            case 50: push(Wheel(window, 1.0f)); break;
            // Thirty frames before the quit, which leaves time for the new size to reach
            // liveScreen.
            case 60: window.SetSize(960, 600); break;
            // The braces keep the initialised event in its own scope; without them the jump to
            // default would not compile.
            case 90: {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                push(quit);
                break;
            }
            default: break;
            }
        };
        return RunWindowed(options);
    }
};

} // namespace

TEST_F(RecordedSession, ReplaysToTheLiveSessionsPreferencesAndLog)
{
    ASSERT_EQ(Record(), 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    const json scenario = ReadJson(file);

    // The start: the store as it was, the scene, and the window's own clock and screen.
    EXPECT_EQ(scenario["scene"], "Level1");
    EXPECT_EQ(scenario["prefs"]["TutorialCompleted"], 1);
    EXPECT_EQ(scenario["prefs"]["AvailableClicks"], 1);
    EXPECT_EQ(scenario["prefs"]["Level_1_BestTime"], 95.25);
    EXPECT_EQ(scenario["screen"], json::array({1280, 720}));
    EXPECT_EQ(scenario["nativeScreen"], json::array({1280, 720})) << "the window is the display the game sees";
    EXPECT_EQ(scenario["mouseDriven"], true);
    const json& frames = scenario["steps"][0]["recorded"];
    // One entry for each frame counted, with idle frames included.
    ASSERT_EQ(frames.size(), liveFrames);
    bool resized = false, pressed = false, secondary = false, wheel = false;
    std::set<double> lengths;
    for (const json& f : frames) {
        // The contains check has to come first: reading an absent key from a const json object is
        // undefined.
        resized = resized || (f.contains("window") && f["window"] == json::array({960, 600}));
        pressed = pressed || f.value("pressed", 0) == 1;
        secondary = secondary || f.value("held", 0) == 2;
        wheel = wheel || f.contains("wheel");
        // Two different lengths are enough to show that the steps are not one fixed value.
        lengths.insert(f["dt"].get<double>());
    }
    EXPECT_TRUE(resized && pressed && secondary && wheel) << "resize, press, right drag and wheel all recorded";
    EXPECT_GT(lengths.size(), 1u) << "frames keep the lengths the wall clock gave them";

    // The live session's end, as the store on disk holds it, is what the file expects.
    auto store = PreferencesStore::Open(data.Root() / "preferences.db");
    ASSERT_TRUE(store) << store.Message();
    EXPECT_EQ(scenario["expect"]["prefs"], sim::PreferencesJson(*store.Value()));
    EXPECT_EQ(scenario["expect"]["prefs"]["AvailableClicks"], 0) << "the cup was found, the floor tap missed";
    // dump leaves non-ASCII text unescaped by default, so the message can be searched for as plain
    // UTF-8.
    EXPECT_NE(scenario["expect"]["log"].dump().find("Клики закончились!"), std::string::npos)
        << scenario["expect"]["log"].dump();

    sim::Outcome replay = sim::RunScenarioFile(file);
    ASSERT_EQ(replay.exitCode, 0) << replay.error;
    EXPECT_EQ(replay.report["prefs"], scenario["expect"]["prefs"]);
    EXPECT_EQ(replay.report["log"], scenario["expect"]["log"]);
    EXPECT_EQ(replay.report["frames"], liveFrames);
    // Compared exactly, so each dt has to survive the JSON round trip and be summed in the same
    // order.
    EXPECT_EQ(replay.report["time"].get<double>(), liveTime) << "the same frame lengths, added up the same";
    EXPECT_EQ(replay.report["display"]["screen"], liveScreen) << "the screen as the live session left it";
    EXPECT_EQ(liveScreen, json::array({960, 600})) << "a request of the level's display tuning never sized it";
    EXPECT_EQ(replay.report["display"]["nativeResolution"], liveScreen) << "the resized window was the display";

    // The command line says the same, and a session changed by a frame is caught.
    spytest::CommandResult r = spytest::RunCommand({SPYGLASS_BINARY, "sim", file.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // Without the first tap on the floor, the click it spent is left for the next tap.
    json changed = scenario;
    // A reference into the copy: edits land in changed, and scenario stays as recorded.
    json& edited = changed["steps"][0]["recorded"];
    int presses = 0;
    for (std::size_t i = 0; i < edited.size(); ++i) {
        // The counter moves only on frames with a press. The cup's press makes it 1 and is
        // skipped; the floor's makes it 2 and falls through to the edit.
        if (edited[i].value("pressed", 0) != 1 || ++presses != 2) continue;
        edited[i].erase("pressed");
        edited[i].erase("held");
        // Searches onward from the removed press and stops at the first release, so the later taps
        // stay whole.
        for (std::size_t j = i + 1; j < edited.size(); ++j)
            if (edited[j].value("released", 0) == 1) {
                edited[j].erase("released");
                break;
            }
        break;
    }
    // Guards against a recording with fewer than two presses, where nothing would have been
    // edited.
    ASSERT_EQ(presses, 2);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // replay opens it.
    std::ofstream(data.Root() / "changed.json") << changed.dump();
    sim::Outcome differs = sim::RunScenarioFile(data.Root() / "changed.json");
    EXPECT_EQ(differs.exitCode, 1);
    EXPECT_NE(differs.error.find("differs from the scenario's \"expect\""), std::string::npos) << differs.error;
    EXPECT_FALSE(differs.report.is_null()) << "the report is there to compare";
}

TEST(RecordCommand, ARecordFileThatCannotBeWrittenOrACloudExitsWithTwoAndOneLine)
{
    spytest::TempContent data;
    // A plain file where the first case's path needs a folder.
    data.Write("blocker", "a file");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Case> cases{
        {{"--record", (data.Root() / "blocker" / "s.json").string()}, "is not a folder"},
        {{"--record", (data.Root() / "none" / "s.json").string()}, "no folder"},
        {{"--record", data.Root().string()}, "is a folder"},
        {{"--record", (data.Root() / "s.json").string(), "--cloud-emulator"}, "--record plays offline"},
        {{"--record"}, "--record needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> args{SPYGLASS_BINARY, "play", "--data-dir", data.Root().string()};
        // Appended last, so in the final case nothing follows --record that could be taken as its
        // value.
        args.insert(args.end(), c.args.begin(), c.args.end());
        // These SDL drivers let the command run without a display or a sound device.
        spytest::CommandResult r = spytest::RunCommand(args, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    // Only the cloud case names this path, so this shows it was refused without leaving a file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(data.Root() / "s.json"));
}
