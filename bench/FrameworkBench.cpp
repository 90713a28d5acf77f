/*
 * Times the hidden-object game framework on generated levels: a find with its target list update,
 * a language switch, and whole frames of a flat level with and without a drag. The scene builders
 * return JSON, which BenchWorld::Open writes to a temporary content folder, loads into a headless
 * world and steps twice before a benchmark takes over. Timed loops then call the game code or step
 * the world, while allocation scopes feed the counters reported beside the times. Floors and
 * baselines use the same levels, so their numbers can be set against the main ones. BenchWorld
 * owns both world and folder, so object pointers taken from it are good only while it lives.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench/AllocCounter.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/headless/ScriptedInput.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "game/Scripts/Core/Main/System/HiddenObj.h"
#include "game/Scripts/Core/Main/System/LevelManager.h"
#include "game/Scripts/Core/Main/Utility/DragObj/CurrentDragInfo.h"
#include "game/Scripts/Core/Main/Utility/DragObj/DragObj.h"
#include "game/Scripts/Core/Main/Utility/Region/DropRegion.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"

using nlohmann::json;
using Scripts::Core::Main::System::HiddenObj;
using Scripts::Core::Main::System::LevelManager;
using Scripts::Core::Main::Utility::DragObj::CurrentDragInfo;
using Scripts::Core::Main::Utility::DragObj::DragObj;
using Scripts::Core::Model::GlobalSetting;

namespace {

/// A content folder with the settings asset and the shipped shape of a target icon.
std::filesystem::path WriteContent(const std::string& name, const json& scene)
{
    // The folder name depends on `name` alone, so benchmarks use different names. Leftovers do no
    // harm to the files written here: existing directories are accepted and each stream truncates
    // its file.
    auto root = std::filesystem::temp_directory_path() / ("spyglass-bench-" + name);
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "QuarrowSetting");
    std::filesystem::create_directories(root / "blueprints");
    std::filesystem::create_directories(root / "pictures");
    // "Level" has to agree with the scene file written below and with the name BenchWorld::Open
    // loads.
    std::ofstream(root / "scenes.json") << R"({"scenes": ["Level"]})";
    // These language keys are the ones the generated tooltips and trackers use for their entries.
    std::ofstream(root / "QuarrowSetting/DefaultQuarrowSetting.json")
        << R"({"type": "QuarrowSetting", "LanguagesKey": ["English", "Русский"]})";
    std::ofstream(root / "pictures/en.json") << R"({"type": "Sprite"})";
    std::ofstream(root / "pictures/ru.json") << R"({"type": "Sprite"})";
    // At 100 pixels per unit, 2048 x 1152 pixels come to 20.48 x 11.52 units.
    std::ofstream(root / "pictures/Picture.json")
        << R"({"type": "Sprite", "rect": [0, 0, 2048, 1152], "pixelsPerUnit": 100})";
    // 64 pixels at 100 per unit make 0.64 units, the size given to the 2D box colliders in
    // FlatLevel.
    std::ofstream(root / "pictures/Prop.json") << R"({"type": "Sprite", "rect": [0, 0, 64, 64], "pixelsPerUnit": 100})";
    // The child names Picture and Count matter twice: HiddenObjUI refers to them by path, and
    // BM_TargetListFloor looks them up under each icon.
    std::ofstream(root / "blueprints/Icon.json") << R"({"type": "Blueprint", "object": {"name": "Icon",
        "components": [{"type": "UIRect", "sizeDelta": [100, 100]}, {"type": "UIImage"},
                       {"type": "HiddenObjUI", "targetSprite": "Icon/Picture", "countText": "Icon/Count"}],
        "children": [{"name": "Picture", "components": [{"type": "UIRect", "sizeDelta": [76, 76]},
                                                        {"type": "UIImage", "raycastTarget": false}]},
                     {"name": "Count", "components": [{"type": "UIRect", "sizeDelta": [96, 22]},
                                                      {"type": "TextLabel", "text": "0/0", "raycastTarget": false}]}]}})";
    std::ofstream(root / "scenes/Level.json") << scene.dump();
    return root;
}

json Texts()
{
    return json::array(
        {{{"LanguageKey", "English"}, {"Value", "Hello"}}, {{"LanguageKey", "Русский"}, {"Value", "Привет"}}});
}

/// A level of `count` targets with tooltips in two languages, listed in a horizontal stack.
json ManyTargets(int count)
{
    json objects = json::array();
    json targets = json::array();
    for (int i = 0; i < count; ++i) {
        // The same name goes into the object and the manager's list. Benchmarks find targets by
        // it, and FlatLevel filters on the "Target " prefix.
        std::string name = "Target " + std::to_string(i);
        // nlohmann/json reads a braced list as an object when every element is a two-element list
        // starting with a string, and as an array otherwise. The depth of the braces therefore
        // decides the shape of the scene; one pair too few turns a list of components into
        // something else.
        objects.push_back({{"name", name},
                           {"components",
                            {{{"type", "HiddenObj"},
                              {"UISprite", "pictures/en"},
                              {"EnableTooltip", true},
                              {"TooltipsType", "Incremental"},
                              {"Tooltips",
                               {{{"LanguageKey", "English"}, {"Value", {"A cup", "On the table"}}},
                                {{"LanguageKey", "Русский"}, {"Value", {"Чашка", "На столе"}}}}}}}}});
        targets.push_back(name);
    }
    // Builds one scroll view whose paths start at "Canvas/", so the result has to be placed
    // directly under the Canvas object.
    auto view = [](const std::string& name) {
        return json{{"name", name},
                    {"components",
                     {{{"type", "UIRect"}, {"sizeDelta", {900, 120}}},
                      {{"type", "HiddenScrollView"},
                       {"mainPanel", "Canvas/" + name},
                       {"contentContainer", "Canvas/" + name + "/Content"}}}},
                    {"children",
                     {{{"name", "Content"},
                       {"components", {{{"type", "UIRect"}}, {{"type", "StackLayout"}, {"spacing", 10}}}}}}}};
    };
    objects.push_back({{"name", "Canvas"},
                       {"components", {{{"type", "Canvas"}}, {{"type", "UIRaycaster"}}}},
                       {"children",
                        {view("Horizontal"),
                         view("Vertical"),
                         {{"name", "Toggle"}, {"components", {{{"type", "UIRect"}}, {{"type", "Button"}}}}},
                         {{"name", "Next"}, {"components", {{{"type", "UIRect"}}, {{"type", "Button"}}}}}}}});
    // LevelManager must stay the first component, because FlatLevel replaces its target list
    // through index 0.
    objects.push_back({{"name", "Manager"},
                       {"components",
                        {{{"type", "LevelManager"},
                          {"TargetObjs", targets},
                          {"ToggleBtn", "Canvas/Toggle"},
                          {"TargetImagePrefab", "blueprints/Icon"},
                          {"HorizontalScrollView", "Canvas/Horizontal"},
                          {"VerticalScrollView", "Canvas/Vertical"},
                          {"GameEndBtn", "Canvas/Next"}}}}});
    return {{"objects", objects}};
}

/// 250 tracked labels and 250 tracked images.
json FiveHundredTrackers()
{
    json children = json::array();
    // Image trackers map each language to a sprite path, where the label trackers map it to a
    // text.
    json pictures = json::array({{{"LanguageKey", "English"}, {"Value", "pictures/en"}},
                                 {{"LanguageKey", "Русский"}, {"Value", "pictures/ru"}}});
    // Each pass adds one label and one image, which makes 500 trackers in 250 passes.
    for (int i = 0; i < 250; ++i) {
        children.push_back(
            {{"name", "Label " + std::to_string(i)},
             {"components",
              {{{"type", "TextLabel"}}, {{"type", "MultiLanguageTextTracker"}, {"LanguageValue", Texts()}}}}});
        children.push_back(
            {{"name", "Image " + std::to_string(i)},
             {"components",
              {{{"type", "UIImage"}}, {{"type", "MultiLanguageImageTracker"}, {"LanguageValue", pictures}}}}});
    }
    return {{"objects", {{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", children}}}}};
}

json Call(const std::string& object, const std::string& component, const std::string& operation)
{
    return {{"object", object}, {"component", component}, {"operation", operation}};
}

/// A flat level: a 20.48 x 11.52 picture under an orthographic camera of size 5.4 (66.7 pixels
/// per unit on 1280 x 720), a shell to drag into a bucket, both listed by a level manager, and
/// `props` props in a 20 x 10 grid, each with every kind of tap reaction: a tap event, a list of
/// them, pictures to step through, a looping timer and blinking eyelids.
json FlatLevel(int props)
{
    json objects = json::array();
    // The camera sits at y = -0.5, level with the picture. FlatScreenPoint repeats this offset and
    // the size of 5.4, so the three have to change together.
    objects.push_back(
        {{"name", "Main Camera"},
         {"position", {0, -0.5, -10}},
         {"components",
          {{{"type", "Camera"}, {"orthographic", true}, {"orthographicSize", 5.4}},
           {{"type", "CameraView2D"}, {"backgroundSprite", "Picture"}, {"zoomMin", 2}, {"zoomMax", 5.4}}}}});
    objects.push_back({{"name", "EventSystem"}, {"components", {{{"type", "UIEventSystem"}}}}});
    objects.push_back({{"name", "Picture"},
                       {"position", {0, -0.5, 1}},
                       {"components", {{{"type", "SpriteRenderer"}, {"sprite", "pictures/Picture"}}}}});
    // The collider of 0.64 scaled by 1.6 is 1.024 units wide. The drop region name must equal the
    // bucket's RegionName, and the position is where the held pointer first presses.
    objects.push_back({{"name", "Shell"},
                       {"position", {-3, -3.2, 0}},
                       {"scale", 1.6},
                       {"components",
                        {{{"type", "SpriteRenderer"}, {"sprite", "pictures/Prop"}, {"sortingOrder", 3}},
                         {{"type", "BoxCollider2D"}, {"size", {0.64, 0.64}}},
                         {{"type", "HiddenObj"},
                          {"UISprite", "pictures/en"},
                          {"hiddenObjFoundType", "Drag"},
                          {"HideWhenFound", false}},
                         {{"type", "DragObj"}, {"DropRegionName", "Bucket"}, {"IsReturnToOriginalPosition", true}}}}});
    // The second listed target, with neither a drag component nor a found type of its own.
    objects.push_back({{"name", "Starfish"},
                       {"position", {-6.8, -3, 0}},
                       {"components",
                        {{{"type", "SpriteRenderer"}, {"sprite", "pictures/Prop"}},
                         {{"type", "BoxCollider2D"}, {"size", {0.64, 0.64}}},
                         {{"type", "HiddenObj"}, {"UISprite", "pictures/en"}}}}});
    objects.push_back({{"name", "Bucket"},
                       {"position", {1.2, -2.9, 0.5}},
                       {"scale", 2.2},
                       {"components",
                        {{{"type", "SpriteRenderer"}, {"sprite", "pictures/Prop"}},
                         {{"type", "BoxCollider2D"}, {"size", {0.64, 0.64}}},
                         {{"type", "DropRegion"}, {"RegionName", "Bucket"}}}}});
    // The column is i % 20 and the row is the integer quotient i / 20. Prop 45 lands in column 5
    // of row 2, at x = -9.5 + 5 = -4.5 and y = 4.5 - 2 = 2.5. The timer durations run from 0.35 to
    // 0.44 in ten steps, so the loops do not all come due together.
    for (int i = 0; i < props; ++i) {
        // The event calls and the eyelid path find their objects by this name, so it must be
        // unique in the level.
        const std::string name = "Prop " + std::to_string(i);
        objects.push_back(
            {{"name", name},
             {"position", {-9.5 + (i % 20), 4.5 - (i / 20), 0.8}},
             {"scale", 0.8},
             {"components",
              {{{"type", "SpriteRenderer"}, {"sprite", "pictures/Prop"}},
               {{"type", "BoxCollider2D"}, {"size", {0.64, 0.64}}},
               {{"type", "ClickableFunction"}},
               {{"type", "ToggleSprite"}, {"LoopSprite", true}, {"SpriteList", {"pictures/Prop", "pictures/en"}}},
               {{"type", "ClickEvent"}, {"OnClickEvent", {Call(name, "ToggleSprite", "ToggleNextSprite")}}},
               {{"type", "MultipleClickEvent"},
                {"OnClickEventList", {{Call(name, "ToggleSprite", "ToggleNextSprite")}, json::array()}}},
               {{"type", "CoroutineFunction"},
                {"PlayCoroutineOnStart", true},
                {"LoopCoroutine", true},
                {"Duration", 0.35 + 0.01 * (i % 10)},
                {"CoroutineEvent", {Call(name, "ToggleSprite", "ToggleNextSprite")}}},
               {{"type", "BlinkEyeFunction"},
                {"BlinkOnDuration", 1.2},
                {"BlinkOffDuration", 0.3},
                {"TargetBlinkEyeObject", name + "/Eyelids"}}}},
             {"children",
              {{{"name", "Eyelids"},
                {"active", false},
                {"components", {{{"type", "SpriteRenderer"}, {"sprite", "pictures/Prop"}}}}}}}});
    }
    // Borrows the canvas, scroll views, buttons and manager from ManyTargets. Its hundred targets
    // are dropped again below, so their number does not affect the finished level.
    json level = ManyTargets(100);
    json& levelObjects = level["objects"];
    // Points the manager at the two flat targets, since the names it was built with are about to
    // disappear.
    for (json& o : levelObjects)
        if (o["name"] == "Manager") o["components"][0]["TargetObjs"] = {"Shell", "Starfish"};
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "Target 7" goes, while "Canvas" and "Manager" stay.
    levelObjects.erase(
        std::remove_if(levelObjects.begin(), levelObjects.end(),
                       [](const json& o) { return o["name"].get<std::string>().rfind("Target ", 0) == 0; }),
        levelObjects.end());
    // The elements are moved out, leaving nulls in `objects`, which is not used again.
    for (json& o : objects) levelObjects.push_back(std::move(o));
    return level;
}

/// A pointer held down from the first frame on, sweeping between two screen points and back
/// over `period` frames: from the shell's place to over the bucket and back, a drag that
/// never ends.
class HeldPointer : public spy::InputSource {
public:
    HeldPointer(spy::Vec2 from, spy::Vec2 to, int period) : m_from(from), m_to(to), m_period(period) {}
    void Poll(spy::InputFrame& frame) override
    {
        // `t` is a triangle wave. With a period of 60, phase 0 gives 0, phase 15 gives 0.5, phase
        // 30 gives 1 and phase 45 gives 0.5 again, so the pointer turns round without a jump. The
        // period must not be zero, and an even one puts the turn exactly on the far point.
        const int phase = m_frame % m_period;
        const float half = static_cast<float>(m_period) / 2.0f;
        const float t =
            phase < m_period / 2 ? static_cast<float>(phase) / half : 2.0f - static_cast<float>(phase) / half;
        frame.mousePresent = true;
        frame.mousePosition = m_from + (m_to - m_from) * t;
        frame.held[0] = true;
        // The press is reported on the first poll only, while the button stays held on every poll.
        // One drag can start this way, and no release ever ends it.
        frame.pressed[0] = m_frame == 0;
        ++m_frame;
    }

private:
    spy::Vec2 m_from, m_to;
    int m_period;
    // Counts polls, not world frames; the sweep advances by one step per poll.
    int m_frame = 0;
};

struct BenchWorld {
    std::filesystem::path root;
    spy::HeadlessWorld world;
    bool Open(benchmark::State& state, const std::string& name, const json& scene)
    {
        // Switched off before anything else so that loading stays quiet; the destructor turns it
        // on again even when opening fails.
        spy::Log::SetEcho(false);
        // Stored before the steps that can fail, so the destructor also removes the folder of a
        // world that did not open.
        root = WriteContent(name, scene);
        spy::HeadlessConfig config;
        config.content = root;
        auto made = spy::CreateHeadlessWorld(std::move(config));
        if (!made) {
            state.SkipWithError(made.Message().c_str());
            return false;
        }
        world = std::move(made).Value();
        if (auto r = world.world->LoadSceneNow("Level"); !r) {
            state.SkipWithError(r.Message().c_str());
            return false;
        }
        // Two frames run here, so work done in the first frames after loading stays out of the
        // measurements.
        world.world->Step();
        world.world->Step();
        return true;
    }
    ~BenchWorld()
    {
        // Members are destroyed after the destructor's body, so without this reset the folder
        // would vanish under a living world.
        world.world.reset();
        std::filesystem::remove_all(root);
        spy::Log::SetEcho(true);
    }
};

} // namespace

// One find in a level of N targets: the target leaves the dictionary and the list is updated
// with the N - 1 left, then the frame runs (an icon that goes leaves at the frame's end). The
// target is put back, untimed, between finds; "find_us" is the find alone, without the frame.
static void BM_TargetListRebuildAfterFind(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    BenchWorld w;
    if (!w.Open(state, "rebuild-" + std::to_string(n), ManyTargets(n))) return;
    spy::World& world = *w.world.world;
    auto* manager = world.FindPath("Manager")->GetComponent<LevelManager>();
    // Takes the target from the middle of the list, for example "Target 50" of 100, rather than
    // one at either end.
    auto* target = world.FindPath("Target " + std::to_string(n / 2))->GetComponent<HiddenObj>();
    std::uint64_t allocations = 0;
    std::uint64_t finds = 0;
    double findSeconds = 0.0;
    for (auto _ : state) {
        // The scope covers the find and the frame after it, whereas `findSeconds` covers the find
        // alone. The count is read before the target is put back, so restoring it adds nothing.
        bench::AllocationScope allocs;
        auto start = std::chrono::steady_clock::now();
        target->TargetClickAction();
        findSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        world.Step();
        allocations += allocs.Count();
        ++finds;
        state.PauseTiming();
        manager->AddHiddenObject(target);
        // Runs a frame with the target back in place, so that the next find starts from a full
        // list and leftover work of the restore is not timed.
        world.Step();
        state.ResumeTiming();
    }
    // After the loop the target is back in the dictionary, so one is subtracted to give the icons
    // left after a find: 99 for a level of 100.
    state.counters["icons"] = static_cast<double>(manager->Targets().Count() - 1);
    state.counters["allocs_per_find"] = static_cast<double>(allocations) / static_cast<double>(finds);
    state.counters["find_us"] = findSeconds * 1e6 / static_cast<double>(finds);
    // Divides by the N - 1 targets that remain, so N has to be greater than 1. If this figure
    // holds steady from 100 to 10000 targets, the cost of a find grows in proportion to the list.
    state.counters["find_ns_per_icon"] = findSeconds * 1e9 / static_cast<double>(finds) / static_cast<double>(n - 1);
}
BENCHMARK(BM_TargetListRebuildAfterFind)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The floor of BM_TargetListRebuildAfterFind: the picture and count label of N existing icons
// rewritten in a bare loop.
static void BM_TargetListFloor(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    BenchWorld w;
    if (!w.Open(state, "floor-" + std::to_string(n), ManyTargets(n))) return;
    spy::World& world = *w.world.world;
    spy::SceneObject* content = world.FindPath("Canvas/Horizontal/Content");
    // The component pointers are gathered up front, so the loop pays for the rewriting and not for
    // the lookups.
    std::vector<std::pair<spy::UIImage*, spy::TextLabel*>> icons;
    for (std::size_t i = 0; i < content->ChildCount(); ++i)
        icons.emplace_back(content->Child(i)->FindPath("Picture")->GetComponent<spy::UIImage>(),
                           content->Child(i)->FindPath("Count")->GetComponent<spy::TextLabel>());
    // Reads the first icon, so the list must have at least one.
    spy::Sprite* picture = icons.front().first->sprite.Get();
    const int total = n - 1;
    for (auto _ : state)
        for (auto& [image, label] : icons) {
            image->sprite = picture;
            // The text is formatted anew for each icon, though it is the same each time: "0/99"
            // for 100 targets.
            label->SetText(fmt::format("{}/{}", 0, total));
        }
    state.counters["icons"] = static_cast<double>(icons.size());
}
BENCHMARK(BM_TargetListFloor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The baseline of the same run: a frame of the same level with no find.
static void BM_TargetListFrameWithoutFind(benchmark::State& state)
{
    BenchWorld w;
    if (!w.Open(state, "frame", ManyTargets(100))) return;
    spy::World& world = *w.world.world;
    // One scope spans the whole loop, so "allocs" is the total over all iterations and not a
    // figure per frame.
    bench::AllocationScope allocs;
    for (auto _ : state) world.Step();
    state.counters["allocs"] = static_cast<double>(allocs.Count());
}
BENCHMARK(BM_TargetListFrameWithoutFind)->Unit(benchmark::kMicrosecond);

// Switching the language with 500 tracked labels and images in the scene.
static void BM_LanguageSwitch500Trackers(benchmark::State& state)
{
    BenchWorld w;
    if (!w.Open(state, "language", FiveHundredTrackers())) return;
    // Done before the timed loop, so that setting up the language settings is not charged to the
    // first switch.
    GlobalSetting::InitializeSetting();
    std::uint64_t allocations = 0, switches = 0;
    for (auto _ : state) {
        bench::AllocationScope allocs;
        // No frame is stepped here, so the time is that of the call itself, including whatever it
        // runs before it returns.
        GlobalSetting::NextLanguage();
        allocations += allocs.Count();
        ++switches;
    }
    // Reported so that a reader can see how many listeners the switch really had.
    state.counters["subscribers"] = static_cast<double>(GlobalSetting::LanguageChangeAction.Count());
    state.counters["allocs_per_switch"] = static_cast<double>(allocations) / static_cast<double>(switches);
}
BENCHMARK(BM_LanguageSwitch500Trackers)->Unit(benchmark::kMicrosecond);

namespace {

/// Screen point of a world point at the flat level's furthest zoom.
spy::Vec2 FlatScreenPoint(float x, float y)
{
    // An orthographic size is half the view's height, so 720 pixels span 10.8 units, or 66.67
    // pixels per unit. The shell at (-3, -3.2) maps to (440, 180) and the bucket at (1.2, -2.9) to
    // (720, 200).
    const float pixelsPerUnit = 720.0f / (2.0f * 5.4f);
    return spy::Vec2(640.0f + x * pixelsPerUnit, 360.0f + (y + 0.5f) * pixelsPerUnit);
}

/// One frame of the flat level, `props` props in it, with the shell dragged to and fro over
/// the bucket when `drag` is set and the pointer resting otherwise. Frames are counted after a
/// warm-up that covers a full sweep, every timer and a blink.
void FlatLevelFrame(benchmark::State& state, int props, bool drag)
{
    BenchWorld w;
    if (!w.Open(state, "flat-" + std::to_string(props) + (drag ? "-drag" : ""), FlatLevel(props))) return;
    spy::World& world = *w.world.world;
    // The endpoints repeat the positions of the shell and the bucket in FlatLevel. If those move
    // and these do not, the press misses the shell.
    HeldPointer pointer(FlatScreenPoint(-3.0f, -3.2f), FlatScreenPoint(1.2f, -2.9f), 60);
    if (drag) spy::InputState::Current().SetSource(&pointer);
    // At one poll per frame, 240 frames are four full sweeps of 60.
    for (int i = 0; i < 240; ++i) world.Step();
    auto* shell = world.FindPath("Shell")->GetComponent<DragObj>();
    // A press that missed would leave an ordinary resting frame to be timed under the name of a
    // drag, so the run is rejected instead.
    if (drag && !shell->IsDragging()) {
        state.SkipWithError("the shell is not being dragged");
        return;
    }
    std::uint64_t allocations = 0, frames = 0, overBucket = 0;
    for (auto _ : state) {
        bench::AllocationScope allocs;
        world.Step();
        allocations += allocs.Count();
        ++frames;
        // Adds 1 for each frame that ends with a current drop region; divided by the frames this
        // gives the share of time spent over one, as evidence that the drag reaches the bucket.
        overBucket += CurrentDragInfo::CurrentDropRegion.Get() != nullptr;
    }
    // A snapshot taken after the last frame, not an average over the run.
    state.counters["routines"] = static_cast<double>(world.Routines().RunningCount());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["over_region"] = static_cast<double>(overBucket) / static_cast<double>(frames);
    // The input state was given a plain pointer to a local, so the world's own source goes back in
    // before `pointer` is destroyed.
    spy::InputState::Current().SetSource(w.world.input);
}

} // namespace

// One frame of the flat level while the shell is dragged over the bucket and back, with 200
// props carrying click reactions (400 timer and blink routines in flight).
static void BM_FlatLevelFrameDragging200Props(benchmark::State& state) { FlatLevelFrame(state, 200, true); }
BENCHMARK(BM_FlatLevelFrameDragging200Props)->Unit(benchmark::kMicrosecond);

// Baselines of the same run: the same level with the pointer at rest, and with no props.
static void BM_FlatLevelFrameAtRest200Props(benchmark::State& state) { FlatLevelFrame(state, 200, false); }
BENCHMARK(BM_FlatLevelFrameAtRest200Props)->Unit(benchmark::kMicrosecond);

// Set against the run with 200 props, this separates the cost of the drag from that of the props.
static void BM_FlatLevelFrameDraggingNoProps(benchmark::State& state) { FlatLevelFrame(state, 0, true); }
BENCHMARK(BM_FlatLevelFrameDraggingNoProps)->Unit(benchmark::kMicrosecond);
