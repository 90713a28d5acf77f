#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/services/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "game/onboarding/SnapScrollRect.h"
#include "game/services/BannerUIAdjuster.h"
#include "game/services/LeaderboardManager.h"

using namespace spy;

namespace {

/// 5,000 objects: 50 roots of 99 children each, plus a "Banner Ad Object" as the last root.
void MakeCrowd()
{
    for (int r = 0; r < 50; ++r) {
        SceneObject* root = SceneObject::Create("Group " + std::to_string(r));
        for (int c = 0; c < 99; ++c) SceneObject::Create("Item " + std::to_string(c), root);
    }
    SceneObject::Create(BannerUIAdjuster::BannerObjectName);
}

/// The look-up by a walk over the scene in order, as before the name index: the baseline.
SceneObject* WalkFor(SceneObject& o, std::string_view name)
{
    if (!o.IsActiveInHierarchy() || o.IsDestroying()) return nullptr;
    if (o.Name() == name) return &o;
    for (std::size_t i = 0; i < o.ChildCount(); ++i)
        if (SceneObject* f = WalkFor(*o.Child(i), name)) return f;
    return nullptr;
}

SceneObject* WalkScenes(World& world, std::string_view name)
{
    for (Scene* s : {world.ActiveScene(), &world.PersistentScene()}) {
        if (!s) continue;
        for (std::size_t i = 0; i < s->RootCount(); ++i)
            if (SceneObject* f = WalkFor(*s->Root(i), name)) return f;
    }
    return nullptr;
}

} // namespace

// The banner check's look-up among 5,000 objects through the name index.
static void BM_BannerLookupIndexed(benchmark::State& state)
{
    World world;
    MakeCrowd();
    for (auto _ : state) benchmark::DoNotOptimize(world.FindObject(BannerUIAdjuster::BannerObjectName));
}
BENCHMARK(BM_BannerLookupIndexed);

// Baseline: the same look-up as a walk over the scene.
static void BM_BannerLookupWalk(benchmark::State& state)
{
    World world;
    MakeCrowd();
    for (auto _ : state) benchmark::DoNotOptimize(WalkScenes(world, BannerUIAdjuster::BannerObjectName));
}
BENCHMARK(BM_BannerLookupWalk);

// A whole frame of a 5,000-object scene with the banner adjuster; BM_CrowdFrame is the same
// frame without it, so the difference is the banner check's cost per frame.
static void BM_BannerCheckFrame(benchmark::State& state)
{
    World world;
    MakeCrowd();
    SceneObject::Create("Menu")->AddComponent<BannerUIAdjuster>();
    for (int i = 0; i < 3; ++i) world.Step();
    bench::AllocationScope allocs;
    for (int i = 0; i < 100; ++i) world.Step();
    state.counters["allocs_in_100_frames"] = static_cast<double>(allocs.Count());
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_BannerCheckFrame);

static void BM_CrowdFrame(benchmark::State& state)
{
    World world;
    MakeCrowd();
    for (int i = 0; i < 3; ++i) world.Step();
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_CrowdFrame);

namespace {

/// A carousel of ten 300-wide items on a canvas.
SnapScrollRect& MakeCarousel()
{
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<UIRect>();
    canvas->AddComponent<Canvas>();
    SceneObject* carousel = SceneObject::Create("Carousel", canvas);
    carousel->AddComponent<UIRect>()->SetSizeDelta(Vec2(600, 200));
    SceneObject* row = SceneObject::Create("Row", carousel);
    auto* rowRect = row->AddComponent<UIRect>();
    for (int i = 0; i < 10; ++i) {
        auto* item = SceneObject::Create("Item", row)->AddComponent<UIRect>();
        item->SetSizeDelta(Vec2(300, 200));
        item->SetAnchoredPosition(Vec2(300.0f * static_cast<float>(i), 0));
    }
    auto* view = carousel->AddComponent<ScrollView>();
    view->content = rowRect;
    view->horizontal = view->vertical = false;
    view->movementType = ScrollMovement::Unrestricted;
    auto* snap = carousel->AddComponent<SnapScrollRect>();
    snap->scrollRect = view;
    snap->content = rowRect;
    return *snap;
}

/// A release after a drag of `dx` pixels: the glide starts.
void Release(SnapScrollRect& snap, float dx)
{
    PointerEvent e;
    e.position = Vec2(400, 300);
    ComponentHooks::UIDragBegin(snap, e);
    e.position.x += dx;
    ComponentHooks::UIDrag(snap, e);
    ComponentHooks::UIDragEnd(snap, e);
}

} // namespace

// One frame while the carousel glides; new glides start outside the timing (each glide is 20
// frames, and starting one allocates its routine). BM_CarouselRestingFrame is the baseline.
static void BM_CarouselGlideFrame(benchmark::State& state)
{
    World world;
    SnapScrollRect& snap = MakeCarousel();
    world.Step();
    float dx = -120.0f;
    auto restart = [&] {
        if (snap.IsSnapping()) return;
        if (snap.CurrentIndex() == 0 || snap.CurrentIndex() == 9) dx = -dx;
        Release(snap, dx);
    };
    // One glide to its end first: the scheduler's lists reach their size when a routine ends.
    restart();
    for (int i = 0; i < 30; ++i) world.Step();
    std::uint64_t glideAllocs = 0;
    for (int i = 0; i < 200; ++i) {
        restart();
        bench::AllocationScope allocs;
        world.Step();
        glideAllocs += allocs.Count();
    }
    state.counters["allocs_in_200_glide_frames"] = static_cast<double>(glideAllocs);
    for (auto _ : state) {
        if (!snap.IsSnapping()) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        world.Step();
    }
}
BENCHMARK(BM_CarouselGlideFrame);

static void BM_CarouselRestingFrame(benchmark::State& state)
{
    World world;
    MakeCarousel();
    for (int i = 0; i < 3; ++i) world.Step();
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_CarouselRestingFrame);

// Drawing a new leaderboard into 50 rows of labels; per row in the counter.
static void BM_LeaderboardRegenerate(benchmark::State& state)
{
    World world;
    const int rows = static_cast<int>(state.range(0));
    SceneObject* panel = SceneObject::Create("Panel");
    panel->SetActive(false);
    auto* board = panel->AddComponent<LeaderboardManager>();
    for (int i = 0; i < rows; ++i) {
        board->rankTexts.emplace_back(SceneObject::Create("Rank", panel)->AddComponent<TextLabel>());
        board->nameTexts.emplace_back(SceneObject::Create("Name", panel)->AddComponent<TextLabel>());
    }
    panel->SetActive(true);
    Random::Current().Seed(1);
    bench::AllocationScope allocs;
    board->GenerateLeaderboard();
    state.counters["allocs_per_regeneration"] = static_cast<double>(allocs.Count());
    for (auto _ : state) board->GenerateLeaderboard();
    state.counters["ns_per_row"] = benchmark::Counter(
        static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LeaderboardRegenerate)->Arg(50);
