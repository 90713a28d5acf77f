/*
 * Plays the game in SDL windows and checks that input, sizes, drawn pixels, failures and reloads
 * behave from the event queue through to the stored preferences. A run is described by a
 * WindowedOptions, and RunWindowed returns its exit code only when the run has ended. While it
 * runs, the tests act from the onFrame and onDrawn callbacks: they push SDL events, resize the
 * window or rewrite files, and note what they see in locals captured by reference. The frame count
 * orders these steps, since an action in one frame is checked in a later one. Window placement is
 * also tested on plain numbers, and the play command as a separate process.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <SDL2/SDL.h>

#include <nlohmann/json.hpp>

#include "app/window/WindowedRun.h"
#include "engine/backends/sdl_gl/ScaledOutput.h"
#include "engine/backends/sdl_gl/SdlWindow.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/services/Preferences.h"
#include "engine/services/PreferencesStore.h"
#include "engine/services/RewardedAd.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "game/play/HiddenObject.h"
#include "tests/app/window/LayoutProbe.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestTypes.h"
#include "tests/support/VirtualDisplay.h"

using namespace spy;

namespace {

// The taps and the watch test rely on this scene's object names, such as Cup 1 and Vase. It is the
// source tree's own folder, so a test that edits content has to work on a copy.
const std::filesystem::path kFixture = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search";

using spytest::ScopedEnv;

using spytest::FindOnPath;
using spytest::VirtualDisplay;

// Builds one half of a left click; a full click needs a down event and then an up event. The point
// is in SDL window coordinates, counted from the top left, as ScreenToWindow returns it.
SDL_Event MouseEvent(Uint32 type, const SdlWindow& window, Vec2 at)
{
    // Zeroing the union leaves the fields not set below at 0, among them the mouse id, so the
    // event does not pass for one SDL made from a touch.
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window.Id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    // Rounds to the nearest unit, where a bare cast would cut towards zero: 106.6 becomes 107, not
    // 106.
    e.button.x = static_cast<Sint32>(std::lround(at.x));
    e.button.y = static_cast<Sint32>(std::lround(at.y));
    return e;
}

/// A screen pixel of the game's frame in SDL window coordinates: the frame may be drawn at a
/// requested size and fitted into the window.
Vec2 ScreenToWindow(Vec2 pixel, const SdlWindow& window)
{
    const Screen& screen = Screen::Current();
    // The area holds the frame's left and bottom edge in x and y and its width and height in z and
    // w, in drawable pixels.
    Vec4 area = ScaledOutput::FitArea(screen.Width(), screen.Height(), window.DrawableWidth(), window.DrawableHeight());
    Vec2 drawable = Vec2(area.x, area.y) + Vec2(pixel) * Vec2(area.z / static_cast<float>(screen.Width()),
                                                              area.w / static_cast<float>(screen.Height()));
    // Drawable pixels and window units differ on high-density displays, and mouse events use
    // window units. With the frame filling a 1280x720 drawable of a 640x360 window, both factors
    // are 0.5, and pixel (640, 180) ends at (320, 270).
    float sx = static_cast<float>(window.Width()) / static_cast<float>(window.DrawableWidth());
    float sy = static_cast<float>(window.Height()) / static_cast<float>(window.DrawableHeight());
    // Screen pixels count up from the bottom and SDL counts down from the top, so y is flipped, in
    // drawable pixels and before the scaling.
    return Vec2(drawable.x * sx, (static_cast<float>(window.DrawableHeight()) - drawable.y) * sy);
}

/// Where a scene object shows in the window, in SDL window coordinates (top-left origin).
Vec2 WindowPointOf(const std::string& object, const SdlWindow& window)
{
    SceneObject* target = World::Current().FindObject(object);
    Camera* camera = Camera::Main();
    // A missing object or camera gives (-1, -1), which TapCupThenVase catches afterwards by
    // checking that x is not negative.
    if (!target || !camera) return Vec2(-1.0f);
    return ScreenToWindow(Vec2(camera->WorldToScreenPoint(target->Position())), window);
}

/// Runs the search fixture in a window and taps with the mouse, through SDL's event queue,
/// first on Cup 1 (a hidden object, below the middle of the screen, so a wrong vertical flip
/// misses it) and then on the Vase (a miss, which costs a click).
void TapCupThenVase(std::optional<Vec2> request = std::nullopt)
{
    // A fresh data folder keeps other runs' clicks out of the counts below. It has to outlive the
    // run, because the store inside is opened again at the end.
    spytest::TempContent data;
    WindowedOptions options;
    options.content = kFixture;
    options.scene = "Search";
    options.dataFolder = data.Root();
    // Leaves room after the last reading at frame 35; a lower limit than that would end the run
    // with the results unread.
    options.frameLimit = 40;
    options.width = 1280;
    options.height = 720;
    struct Tap {
        std::uint64_t frame;
        const char* object;
        // Stays negative until the tap's frame comes, so a run that ends too early fails the
        // on-screen check.
        Vec2 at{-1.0f};
    };
    // Cup 1 is pressed at frame 10 and released at 11, the Vase at 20 and 21. The state is read at
    // frame 9, before both, and at 35, after both.
    std::vector<Tap> taps = {{10, "Cup 1"}, {20, "Vase"}};
    int clicksBefore = -1, clicksAfter = -1;
    // The starting values are the opposite of what is expected, so a callback that misses its
    // frames cannot pass the test.
    bool cupFoundBefore = true, cupFoundAfter = false;
    auto cupFound = [](World& world) {
        SceneObject* cup = world.FindPath("Cup 1");
        HiddenObject* hidden = cup ? cup->GetComponent<HiddenObject>() : nullptr;
        return hidden && hidden->IsFound();
    };
    options.onFrame = [&](World& world, SdlWindow& window) {
        // A few frames first, so the window's own first events have come and gone.
        std::uint64_t frame = world.Time().FrameCount();
        // Asked for well before the first tap at frame 10, so the new size is in force when the
        // tap points are worked out.
        if (frame == 2 && request)
            Screen::Current().RequestResolution(static_cast<int>(request->x), static_cast<int>(request->y), false);
        if (frame == 9) {
            clicksBefore = Prefs().GetInt("AvailableClicks", 10);
            cupFoundBefore = cupFound(world);
        }
        for (Tap& tap : taps) {
            if (frame == tap.frame) {
                // The point is worked out in the frame of the press and kept, so the release lands
                // on the same spot even if the object or the view has moved since.
                tap.at = WindowPointOf(tap.object, window);
                SDL_Event down = MouseEvent(SDL_MOUSEBUTTONDOWN, window, tap.at);
                // SDL copies the event into its queue, so the local may go out of scope right
                // after.
                SDL_PushEvent(&down);
            } else if (frame == tap.frame + 1) {
                SDL_Event up = MouseEvent(SDL_MOUSEBUTTONUP, window, tap.at);
                SDL_PushEvent(&up);
            }
        }
        if (frame == 35) {
            clicksAfter = Prefs().GetInt("AvailableClicks", 10);
            cupFoundAfter = cupFound(world);
        }
    };
    EXPECT_EQ(RunWindowed(options), 0);
    for (const Tap& tap : taps) EXPECT_GE(tap.at.x, 0.0f) << tap.object << " is on screen";
    EXPECT_FALSE(cupFoundBefore);
    EXPECT_TRUE(cupFoundAfter) << "the tap hit Cup 1";
    EXPECT_EQ(clicksBefore, 10);
    EXPECT_EQ(clicksAfter, 9) << "only the miss on the Vase cost a click";
    // Opens the file anew after the run has ended, so the count comes from disk and not from the
    // game's memory. The fallback of -1 tells a value that was not written from a real one.
    auto stored = PreferencesStore::Open(data.Root() / "preferences.db");
    ASSERT_TRUE(stored) << stored.Message();
    EXPECT_EQ(stored.Value()->GetInt("AvailableClicks", -1), 9) << "the spent click was written through";
}

// GoogleTest builds a new fixture object for each test, so each starts with an empty data folder
// of its own.
struct WindowTest : ::testing::Test {
    spytest::TempContent data;
    // Frames are counted from 0, so a limit of n makes n - 1 the last frame a callback sees:
    // Search(6) runs frames 0 to 5. Tests that read at a given frame choose their limit by this.
    WindowedOptions Search(long frames)
    {
        WindowedOptions o;
        o.content = kFixture;
        o.scene = "Search";
        o.dataFolder = data.Root();
        o.frameLimit = frames;
        o.width = 1280;
        o.height = 720;
        return o;
    }
};

/// The colour of a pixel of the frame just drawn into the window, from the bottom-left.
std::array<int, 3> PixelAt(int x, int y)
{
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    // Looks the function up through SDL, so the test need not link against OpenGL. It reads from
    // the context that is current, so PixelAt has to be called while the run is drawing, as from
    // onDrawn.
    auto read = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    std::array<std::uint8_t, 4> rgba{};
    read(x, y, 1, 1, 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */, rgba.data());
    // Alpha is dropped; the callers judge only how bright the colour is.
    return {rgba[0], rgba[1], rgba[2]};
}

} // namespace

TEST_F(WindowTest, ScreenAndDisplayFollowTheWindowSizeEveryFrame)
{
    struct Seen {
        int screenWidth, screenHeight, nativeWidth, nativeHeight, drawableWidth, drawableHeight;
    };
    // Declared outside the callback so that the entries outlive the run and can be checked after
    // it.
    std::vector<Seen> seen;
    WindowedOptions options = Search(6);
    options.onFrame = [&](World& world, SdlWindow& window) {
        const Screen& screen = Screen::Current();
        // Frame 0 is left out, which leaves frames 1 to 5 and so the five entries expected below.
        if (world.Time().FrameCount() > 0)
            seen.push_back({screen.Width(), screen.Height(), screen.NativeWidth(), screen.NativeHeight(),
                            window.DrawableWidth(), window.DrawableHeight()});
        // The resize follows the recording of the same frame, so entry 2 still describes the old
        // size. The screen and the drawable are next compared at frame 3, when the run has had a
        // turn to take in the new size.
        if (world.Time().FrameCount() == 2) window.SetSize(600, 800);
    };
    EXPECT_EQ(RunWindowed(options), 0);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].screenWidth, 1280);
    EXPECT_EQ(seen[0].screenHeight, 720);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.screenWidth, s.drawableWidth);
        EXPECT_EQ(s.screenHeight, s.drawableHeight);
        EXPECT_EQ(s.nativeWidth, s.drawableWidth) << "the window is the display the game sees";
        EXPECT_EQ(s.nativeHeight, s.drawableHeight);
    }
    // The last entry is frame 5, three frames after the resize.
    EXPECT_EQ(seen.back().screenWidth, 600);
    EXPECT_EQ(seen.back().screenHeight, 800);
}

TEST_F(WindowTest, AResolutionRequestSizesOnlyTheRenderTargetAndTheFrameFillsTheWindow)
{
    // A request of another shape than the window's, then the window turned upright: the screen
    // stays the window, the target keeps the request's share of it.
    struct Seen {
        int screenWidth = 0, screenHeight = 0, renderWidth = 0, renderHeight = 0, drawableWidth = 0, drawableHeight = 0;
    };
    std::map<std::uint64_t, Seen> seen;
    WindowedOptions options = Search(9);
    options.onFrame = [&](World& world, SdlWindow& window) {
        const std::uint64_t frame = world.Time().FrameCount();
        // Made in frame 1 and checked in frame 2; the window's turn in frame 4 is checked in frame
        // 8, the last one under a limit of 9.
        if (frame == 1) Screen::Current().RequestResolution(640, 480, false);
        if (frame == 4) window.SetSize(720, 1280);
    };
    // Recorded after drawing, so the sizes are those the frame was drawn with.
    options.onDrawn = [&](World& world, SdlWindow& window) {
        Seen s;
        const Screen& screen = Screen::Current();
        s.screenWidth = screen.Width();
        s.screenHeight = screen.Height();
        screen.RenderSize(s.renderWidth, s.renderHeight);
        s.drawableWidth = window.DrawableWidth();
        s.drawableHeight = window.DrawableHeight();
        seen[world.Time().FrameCount()] = s;
    };
    EXPECT_EQ(RunWindowed(options), 0);
    // Checked before the lookups, since indexing a map with a missing key would add an entry of
    // zeros and hide that the frame did not come.
    ASSERT_TRUE(seen.count(2) && seen.count(8));
    const Seen& wide = seen[2];
    EXPECT_EQ(wide.screenWidth, 1280) << "the screen for layout is the window";
    EXPECT_EQ(wide.screenHeight, 720);
    EXPECT_EQ(wide.renderWidth, 640);
    EXPECT_EQ(wide.renderHeight, 480);
    EXPECT_EQ(wide.drawableWidth, 1280) << "the window keeps its size";
    EXPECT_EQ(wide.drawableHeight, 720);
    const Seen& upright = seen[8];
    EXPECT_EQ(upright.screenWidth, 720);
    EXPECT_EQ(upright.screenHeight, 1280);
    // The request is kept as a share of the window on each axis: 640 of 1280 is a half and 480 of
    // 720 two thirds. In a 720x1280 window that makes 360, and 1280 * 2 / 3 = 853.3, cut to 853.
    EXPECT_EQ(upright.renderWidth, 360) << "half the width, as the request was";
    EXPECT_EQ(upright.renderHeight, 853) << "two thirds of the height";
    EXPECT_EQ(upright.drawableWidth, 720);
    EXPECT_EQ(upright.drawableHeight, 1280);
}

TEST_F(WindowTest, AFrameRenderedAtAnotherSizeFillsTheWindowWithoutBars)
{
    // Targets smaller and of other shapes than windows held either way: the window's edges and
    // corners show the scene's sky, never a black bar.
    struct Case {
        // The first two pairs differ in shape, so the frame has to be stretched; the last is 9:16
        // on both sides and only scaled up.
        int width, height, requestWidth, requestHeight;
    } cases[] = {{1280, 720, 640, 480}, {720, 1280, 640, 480}, {720, 1280, 540, 960}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}x{} drawn at {}x{}", c.width, c.height, c.requestWidth, c.requestHeight));
        WindowedOptions options = Search(4);
        options.width = c.width;
        options.height = c.height;
        std::vector<std::array<int, 3>> edges;
        options.onFrame = [&](World& world, SdlWindow&) {
            if (world.Time().FrameCount() == 1)
                Screen::Current().RequestResolution(c.requestWidth, c.requestHeight, false);
        };
        options.onDrawn = [&](World& world, SdlWindow& window) {
            // Frame 3 is the last of the four and two frames after the request, so the target
            // already has its new size.
            if (world.Time().FrameCount() != 3) return;
            // The last pixel on each axis is one less than the size; reading at the size itself
            // would fall outside the frame.
            const int w = window.DrawableWidth() - 1, h = window.DrawableHeight() - 1;
            // Rows count from the bottom, so h is the top row. The points are the four corners and
            // the middles of the top, left and right edges, where bars on either axis would show.
            for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}, {w / 2, h}, {0, h / 2}, {w, h / 2}})
                edges.push_back(PixelAt(x, y));
        };
        EXPECT_EQ(RunWindowed(options), 0);
        ASSERT_EQ(edges.size(), 7u);
        // A black bar sums to 0, and even a dark grey of 20, 20, 20 only reaches 60 and fails.
        for (const std::array<int, 3>& e : edges)
            EXPECT_GT(e[0] + e[1] + e[2], 60)
                << "a black bar at the window's edge: " << e[0] << "," << e[1] << "," << e[2];
    }
}

TEST_F(WindowTest, APortraitWindowLaysTheShippedMenusOutAsAPhoneAndFollowsItsTurn)
{
    // The level select in a window held upright, then turned on its side: each way every text
    // and button is on the window and apart from the others.
    struct Seen {
        int canvasWidth = 0, canvasHeight = 0;
        std::vector<std::string> problems;
    };
    std::map<std::uint64_t, Seen> seen;
    WindowedOptions options = Search(14);
    options.content = SPYGLASS_BUILT_CONTENT;
    options.scene = "LevelSelector";
    options.width = 360;
    options.height = 640;
    options.onFrame = [&](World& world, SdlWindow& window) {
        const std::uint64_t frame = world.Time().FrameCount();
        // Frame 6 measures the upright window just before the turn at frame 7, and frame 13 the
        // turned one, with six frames between for the layout to follow.
        if (frame == 6 || frame == 13) {
            Seen s;
            // Without a canvas both sizes stay 0, and the strict comparisons after the run then
            // fail.
            if (SceneObject* canvas = world.FindPath("Canvas"))
                if (auto* rect = canvas->GetComponent<UIRect>()) {
                    s.canvasWidth = static_cast<int>(rect->LocalRect().Size().x);
                    s.canvasHeight = static_cast<int>(rect->LocalRect().Size().y);
                }
            spytest::LayoutProbe probe;
            s.problems = probe.Problems(probe.Collect(world));
            seen[frame] = s;
        }
        if (frame == 7) window.SetSize(640, 360);
    };
    EXPECT_EQ(RunWindowed(options), 0);
    ASSERT_TRUE(seen.count(6) && seen.count(13));
    EXPECT_LT(seen[6].canvasWidth, seen[6].canvasHeight) << "upright";
    EXPECT_GT(seen[13].canvasWidth, seen[13].canvasHeight) << "on its side";
    // Reports every problem of both layouts in one go instead of stopping at the first.
    for (std::uint64_t frame : {6u, 13u})
        for (const std::string& problem : seen[frame].problems) ADD_FAILURE() << "frame " << frame << ": " << problem;
}

TEST_F(WindowTest, MouseTapReachesTheGame) { TapCupThenVase(); }

// The request is 4:3 and the window 16:9, so the two axes scale differently, by a half and by two
// thirds. A tap worked out with one factor for both would land off its object.
TEST_F(WindowTest, MouseTapReachesTheGameDrawnAtARequestedSizeOfAnotherShape) { TapCupThenVase(Vec2(640, 480)); }

namespace {

/// Where a UI element's pivot shows in the window, in SDL window coordinates.
Vec2 WindowPointOfUI(SceneObject& element, const SdlWindow& window)
{
    // No camera is involved, unlike in WindowPointOf: the element's position is taken as a screen
    // pixel as it stands.
    return ScreenToWindow(Vec2(element.Position()), window);
}

// False also when the object or its component is missing, so the walk below goes on waiting and
// its frame limit ends it.
bool AdReady(World& world)
{
    SceneObject* ads = world.FindObject("Services");
    RewardedAd* ad = ads ? ads->GetComponent<RewardedAd>() : nullptr;
    return ad && ad->IsReady();
}

} // namespace

TEST_F(WindowTest, RunningOutOfClicksAndWatchingTheAdBringsPlayBack)
{
    // A returning player with one click left, in the shipped game from its first scene.
    {
        // Written before the run, in a scope of its own, so this store is closed by the time the
        // game opens the same file.
        auto store = PreferencesStore::Open(data.Root() / "preferences.db");
        ASSERT_TRUE(store) << store.Message();
        store.Value()->SetInt("TutorialCompleted", 1);
        store.Value()->SetInt("AvailableClicks", 1);
        ASSERT_TRUE(store.Value()->Save());
    }
    // No scene is named here, so the run begins at the content's first one.
    WindowedOptions options;
    options.content = SPYGLASS_BUILT_CONTENT;
    options.dataFolder = data.Root();
    // The walk through the game counts frames, and so does the backstop that ends a run which
    // went astray: a clock's 30 seconds ended it on a loaded machine (a frame a tenth of a second
    // long) while it still waited out its frames after the panel's close.
    options.frameLimit = 3000;
    // A small window draws quickly in software; the canvases scale to it.
    options.width = 640;
    options.height = 360;
    // Each frame handles at most one step, and a step whose condition does not hold yet is tried
    // again in the next frame. Loading times may therefore vary without breaking the walk.
    enum class Step { Title, Select, Menu, Miss, Panel, Watching, Rewarded, Closing, Find, Done } step = Step::Title;
    // A pressFrame of 0 means that no button is down. That is unambiguous because the first press
    // waits until after frame 5.
    std::uint64_t pressFrame = 0, waitUntil = 0, menuSince = 0;
    Vec2 pressAt{-1.0f};
    int clicksAfterAd = -1;
    bool found = false;
    std::vector<std::string> trail;
    options.onFrame = [&](World& world, SdlWindow& window) {
        const std::uint64_t frame = world.Time().FrameCount();
        // Only pushes the down event and remembers where and when; the block after it sends the
        // matching up event one frame later.
        auto press = [&](Vec2 at) {
            pressAt = at;
            pressFrame = frame;
            SDL_Event down = MouseEvent(SDL_MOUSEBUTTONDOWN, window, at);
            SDL_PushEvent(&down);
        };
        if (pressFrame && frame == pressFrame + 1) {
            SDL_Event up = MouseEvent(SDL_MOUSEBUTTONUP, window, pressAt);
            SDL_PushEvent(&up);
            pressFrame = 0;
            // Leaves the frame to the release alone, so the next step starts at the earliest one
            // frame after it.
            return;
        }
        if (pressFrame || frame < waitUntil) return;
        // An element that exists but is hidden counts as absent, so the steps wait for panels and
        // buttons to be shown, not just loaded.
        auto ui = [&](const char* path) -> SceneObject* {
            SceneObject* o = world.FindPath(path);
            return o && o->IsActiveInHierarchy() ? o : nullptr;
        };
        const std::string scene = world.ActiveScene() ? world.ActiveScene()->Name() : "";
        switch (step) {
        // The first scene is the title; its play button leads to the level select, whose last
        // button opens the game's own level menu.
        case Step::Title:
            if (SceneObject* play = ui("Canvas/PlayButton"); play && scene == "Cover" && frame > 5) {
                press(WindowPointOfUI(*play, window));
                step = Step::Select;
            }
            break;
        case Step::Select:
            if (SceneObject* classic = ui("Canvas/Levels/ClassicButton"); classic && scene == "LevelSelector") {
                press(WindowPointOfUI(*classic, window));
                step = Step::Menu;
            }
            break;
        case Step::Menu:
            // The menu's first frames lay out and settle its level carousel.
            if (scene == "Menu" && !menuSince) menuSince = frame;
            // Both the button and five full frames since the scene was first seen are needed; a
            // press on a row still moving could miss the button.
            if (SceneObject* level = ui("Canvas/LevelCarousel/Row/Level1Button");
                level && menuSince && frame > menuSince + 5) {
                press(WindowPointOfUI(*level, window));
                step = Step::Miss;
            }
            break;
        case Step::Miss:
            if (scene == "Level1" && frame > 3) {
                // The wall is no hidden object, so this tap is a miss and spends the only click
                // left, which brings up the panel the next step waits for.
                press(WindowPointOf("Wall Back", window));
                step = Step::Panel;
                waitUntil = frame + 40; // the panel's opening
            }
            break;
        case Step::Panel:
            // The ad loads a second after the game starts; a player who came this far has waited longer.
            if (SceneObject* watch = ui("Canvas/OutOfClicksPanel/AdButton"); watch && AdReady(world)) {
                // Noted before the ad is opened, so it shows the count really was 0 at that point.
                // A single entry also shows that this step ran once.
                trail.push_back("out of clicks: " + std::to_string(Prefs().GetInt("AvailableClicks", -1)));
                press(WindowPointOfUI(*watch, window));
                step = Step::Watching;
            }
            break;
        case Step::Watching:
            // The ad shows for five seconds; its close button comes when they are over.
            if (SceneObject* close = ui("House Ad/CloseButton")) {
                press(WindowPointOfUI(*close, window));
                step = Step::Rewarded;
            }
            break;
        case Step::Rewarded:
            // The count is read only once the ad is gone from view, so it includes the reward.
            if (!ui("House Ad")) {
                clicksAfterAd = Prefs().GetInt("AvailableClicks", -1);
                if (SceneObject* ok = ui("Canvas/OutOfClicksPanel/OkButton")) press(WindowPointOfUI(*ok, window));
                step = Step::Closing;
                // Gives the panel time to close; a tap made sooner could land on it instead of on
                // the cup behind it.
                waitUntil = frame + 40;
            }
            break;
        case Step::Closing:
            press(WindowPointOf("Cup 1", window));
            step = Step::Find;
            // Leaves time for the tap to be handled, since the next step looks at the cup only
            // once.
            waitUntil = frame + 60;
            break;
        case Step::Find: {
            SceneObject* cup = world.FindPath("Cup 1");
            HiddenObject* hidden = cup ? cup->GetComponent<HiddenObject>() : nullptr;
            found = hidden && hidden->IsFound();
            step = Step::Done;
            // Ends the run as closing the window would, long before the backstop of 3000 frames.
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            break;
        }
        case Step::Done: break;
        }
    };
    // Captures the run's log so that a walk that got stuck can print it beside the step it stopped
    // at.
    LogCapture log;
    EXPECT_EQ(RunWindowed(options), 0);
    std::string lines;
    for (const LogLine& l : log.Lines()) lines += l.text + "\n";
    EXPECT_EQ(step, Step::Done) << "the run ended at step " << static_cast<int>(step) << ", before Cup 1 was tapped\n"
                                << lines;
    EXPECT_EQ(trail, (std::vector<std::string>{"out of clicks: 0"}));
    // The count stood at 0 before the ad, so the 5 is the reward alone.
    EXPECT_EQ(clicksAfterAd, 5);
    EXPECT_TRUE(found) << "with clicks again, a tap on Cup 1 finds it";
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunWithZero)
{
    // The frame limit is only a backstop: the quit event must end the run long before it.
    WindowedOptions options = Search(600);
    // A tenth of a second is far too short for 600 frames at an ordinary display rate: at 60 a
    // second it is about 6 frames.
    options.quitAfterSeconds = 0.1;
    std::uint64_t frames = 0;
    options.onFrame = [&](World& world, SdlWindow&) { frames = world.Time().FrameCount(); };
    EXPECT_EQ(RunWindowed(options), 0);
    EXPECT_GT(frames, 0u);
    // A run cut off by its limit of 600 would have reached frame 599, so a smaller number shows it
    // ended earlier.
    EXPECT_LT(frames, 599u) << "the run ended on its quit event, not on the frame limit";
}

TEST_F(WindowTest, NoWindowOrBadContentFailsWithAMessageOnStderr)
{
    struct Case {
        const char* name;
        const char* videoDriver;
        std::filesystem::path content;
        std::string scene;
        int code;
        const char* message;
    };
    const char* usual = std::getenv("SDL_VIDEODRIVER");
    // The exit codes tell the causes apart: 1 when no window can be opened, 2 when the content or
    // the scene is not found. The message has to contain the very name that failed.
    for (const Case& c : {Case{"no video driver", "no-such-driver", kFixture, "Search", 1, "no-such-driver"},
                          Case{"no content folder", usual, kFixture / "no-such-folder", "", 2, "no-such-folder"},
                          Case{"unknown scene", usual, kFixture, "Nowhere", 2, "Nowhere"}}) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so the bad driver of the first case does not reach the
        // others. It stays empty where the variable was not set to begin with.
        std::optional<ScopedEnv> driver;
        if (c.videoDriver) driver.emplace("SDL_VIDEODRIVER", c.videoDriver);
        WindowedOptions options = Search(3);
        options.content = c.content;
        options.scene = c.scene;
        testing::internal::CaptureStderr();
        int code = RunWindowed(options);
        // Ends the capture before the checks, so their own output is not swallowed and the text
        // can be printed on failure.
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TEST_F(WindowTest, WithoutASoundDeviceTheGameRunsSilentWithOneWarning)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    LogCapture log;
    EXPECT_EQ(RunWindowed(Search(3)), 0);
    // Exactly one in three frames: the warning belongs to the start of the run and must not repeat
    // with each frame.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "No sound device: "), 1u);
}

TEST(WindowOnXvfb, MouseTapReachesTheGameInARealWindow)
{
    std::filesystem::path xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    // Has to outlive the run, as the window is opened on this display.
    VirtualDisplay display(xvfb);
    ASSERT_FALSE(display.Display().empty()) << "Xvfb did not start";
    ScopedEnv x("DISPLAY", display.Display().c_str());
    // Without this SDL could take a driver set in the environment, such as a dummy one, and the
    // test would not touch the X server.
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    TapCupThenVase();
}

TEST(WindowPlacement, AWindowGoesOnTheDesktopAndItsDefaultSizeFitsIt)
{
    // A size of 0 by 0 asks for the default, 1280x720, centred: (1920 - 1280) / 2 = 320. On
    // 1024x768 it shrinks to nine tenths of the width, 922x518. Beside the panel x is 64 + (1856 -
    // 1280) / 2 = 352. A size asked for is kept even if too large, and an axis that does not fit
    // starts at the desktop's own edge, as y = 24 does for the tall phone.
    struct Case {
        const char* what;
        int width, height;
        WindowRect usable, want;
    } cases[] = {
        {"the default on a large desktop", 0, 0, {0, 0, 1920, 1080}, {320, 180, 1280, 720}},
        {"the default on a small desktop, shrunk in its shape", 0, 0, {0, 0, 1024, 768}, {51, 125, 922, 518}},
        {"the default beside a panel", 0, 0, {64, 0, 1856, 1080}, {352, 180, 1280, 720}},
        {"a phone held upright that fits", 360, 640, {0, 0, 1024, 768}, {332, 64, 360, 640}},
        {"a phone taller than the desktop: its top on the desktop",
         1080,
         2340,
         {0, 24, 1920, 1056},
         {420, 24, 1080, 2340}},
        {"wider and taller than the desktop", 2340, 1080, {10, 20, 1024, 768}, {10, 20, 2340, 1080}},
        {"no desktop known", 0, 0, {0, 0, 0, 0}, {0, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRect got = PlaceWindow(c.width, c.height, c.usable);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
    }
}

TEST(WindowOnXvfb, TheWindowOpensOnTheDesktopAtTheSizeAskedOrOneThatFits)
{
    std::filesystem::path xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    // The small screen forces the default to shrink, and its size matches the 1024x768 cases of
    // the placement test, so the expected numbers agree.
    VirtualDisplay display(xvfb, "1024x768x24");
    ASSERT_FALSE(display.Display().empty()) << "Xvfb did not start";
    ScopedEnv x("DISPLAY", display.Display().c_str());
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    // The last case is wider than neither side allows but too tall: x is centred at (1024 - 720) /
    // 2 = 152, while y stays at the top edge, 0, because 1280 exceeds 768.
    struct Case {
        int width, height;
        WindowRect want;
    } cases[] = {{0, 0, {51, 125, 922, 518}}, {360, 640, {332, 64, 360, 640}}, {720, 1280, {152, 0, 720, 1280}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}x{}", c.width, c.height));
        spytest::TempContent data;
        WindowedOptions options;
        options.content = kFixture;
        options.scene = "Search";
        options.dataFolder = data.Root();
        options.frameLimit = 4;
        options.width = c.width;
        options.height = c.height;
        WindowRect placed;
        int screenWidth = 0, screenHeight = 0;
        options.onFrame = [&](World& world, SdlWindow& window) {
            // Reads in the last of the four frames, when the window has been placed and the screen
            // has taken its size.
            if (world.Time().FrameCount() != 3) return;
            placed = window.Placement();
            screenWidth = Screen::Current().Width();
            screenHeight = Screen::Current().Height();
        };
        EXPECT_EQ(RunWindowed(options), 0);
        EXPECT_EQ(placed.x, c.want.x);
        EXPECT_EQ(placed.y, c.want.y);
        EXPECT_EQ(placed.width, c.want.width);
        EXPECT_EQ(placed.height, c.want.height);
        EXPECT_EQ(screenWidth, c.want.width) << "the game lays out for the window";
        EXPECT_EQ(screenHeight, c.want.height);
    }
}

TEST(WindowOnXvfb, PlayCommandOpensTheGameWindow)
{
    std::filesystem::path xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay display(xvfb);
    ASSERT_FALSE(display.Display().empty()) << "Xvfb did not start";
    spytest::TempContent data;
    // The variables stand before the program, so they apply to that one command and not to this
    // process. The paths are in single quotes so that spaces do not split them.
    std::string command = "DISPLAY=" + display.Display() + " SDL_VIDEODRIVER=x11 SPYGLASS_DATA_DIR='" +
                          data.Root().string() + "' '" SPYGLASS_BINARY "' play --content '" + kFixture.string() +
                          "' --scene Search --frames 5";
    int status = std::system(command.c_str());
    // The value from std::system is a wait status, not an exit code. WEXITSTATUS means something
    // only after a normal exit, so a crash is caught here first.
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 0) << command;
    EXPECT_TRUE(std::filesystem::exists(data.Root() / "preferences.db")) << "the store went to the data folder";
}

// `play --watch` in a real window: the scene file is broken and then mended while the game runs,
// and the run shows both, over the game and on stderr. Each step waits for what the last one did
// (the run looks at the files four times a second), under a deadline generous for a loaded machine.
TEST_F(WindowTest, WatchingShowsAFailedReloadAndThenReloadsTheMendedScene)
{
    // A copy, because the test breaks and rewrites the scene file, and the fixture is shared with
    // the other tests.
    const std::filesystem::path content = data.Root() / "content";
    std::filesystem::copy(kFixture, content, std::filesystem::copy_options::recursive);
    const std::filesystem::path sceneFile = content / "scenes" / "Search.json";
    // Read while the file is still whole. Moving the Vase gives the mended scene a visible
    // difference, so the test can tell a real reload from the old scene left running.
    nlohmann::json mended = nlohmann::json::parse(std::ifstream(sceneFile));
    for (nlohmann::json& o : mended["objects"])
        if (o["name"] == "Vase") o["position"] = {3, 2, 0};
    auto rewrite = [&](const std::string& text, int seconds) {
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the time is set and no later write replaces that time.
        std::ofstream(sceneFile) << text;
        // Changed times, whatever the file system's resolution.
        std::filesystem::last_write_time(sceneFile,
                                         std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds));
    };

    WindowedOptions options = Search(0);
    // Removes the frame limit Search has set: the walk waits on the clock of the file checks, so
    // only the 90 seconds below bound it.
    options.frameLimit.reset();
    options.content = content;
    options.watch = true;
    options.quitAfterSeconds = 90.0;
    options.width = 640;
    options.height = 360;
    enum class Step { Start, Broken, Mended, Done } step = Step::Start;
    std::string titleWhenBroken, bannerWhenBroken;
    // Kept only to compare addresses; the same object still being there shows that the failed
    // reload did not rebuild the scene.
    SceneObject* vaseBefore = nullptr;
    options.onFrame = [&](World& world, SdlWindow& window) {
        SceneObject* banner = world.FindObject("Reload Banner");
        SceneObject* vase = world.FindObject("Vase");
        switch (step) {
        case Step::Start:
            if (world.Time().FrameCount() < 3) break;
            vaseBefore = vase;
            // JSON cut off in the middle, which cannot be parsed. Its time lies 5 seconds ahead
            // and the mended file's 10, so the second change is newer than the first, too.
            rewrite(R"({"objects": [)", 5);
            step = Step::Broken;
            break;
        case Step::Broken:
            // The banner is the sign that the broken file was noticed; mending it before then
            // could let the failure go unseen.
            if (!banner) break;
            titleWhenBroken = SDL_GetWindowTitle(SDL_GetWindowFromID(window.Id()));
            if (SceneObject* text = world.FindPath("Reload Banner/Plate/Text"))
                bannerWhenBroken = text->GetComponent<TextLabel>()->Text();
            EXPECT_EQ(vase, vaseBefore) << "the running scene stays as it was";
            rewrite(mended.dump(), 10);
            step = Step::Mended;
            break;
        case Step::Mended: {
            // The banner must be gone and the Vase at its new height. Comparing exactly works
            // because 2 has an exact float value.
            if (banner || !vase || vase->Position().y != 2.0f) break;
            step = Step::Done;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            break;
        }
        case Step::Done: break;
        }
    };
    testing::internal::CaptureStderr();
    const int code = RunWindowed(options);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0) << err;
    // Stops here if the walk did not finish, since the texts checked below would be empty or
    // incomplete.
    ASSERT_EQ(step, Step::Done) << "the run ended before both reloads showed\n" << err;
    EXPECT_NE(
        err.find("spyglass: reload failed, the scene stays as it was: " + sceneFile.string() + ": malformed JSON"),
        std::string::npos)
        << err;
    EXPECT_NE(err.find("spyglass: reloaded Search"), std::string::npos) << err;
    EXPECT_NE(titleWhenBroken.find("reload failed: " + sceneFile.string()), std::string::npos) << titleWhenBroken;
    // The banner names the file relative to the content folder, while stderr and the title give
    // its whole path.
    EXPECT_TRUE(bannerWhenBroken.starts_with("Reload failed: scenes/Search.json: malformed JSON")) << bannerWhenBroken;
}
