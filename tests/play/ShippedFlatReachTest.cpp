#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/spatial/Camera.h"
#include "game/Scripts/Core/Main/System/HiddenObj.h"
#include "game/Scripts/Core/Main/System/LevelManager.h"
#include "game/Scripts/Core/Main/Utility/DragObj/DragObj.h"
#include "game/play/HiddenObject.h"
#include "tests/support/FlatLevel.h"

// Every findable of every shipped flat level as a phone player meets it, on the screens the game
// is laid out for: with the player's own gestures (one-finger drags, a pinch) each can be brought
// on screen clear of the buttons and lists, and a tap there finds it (a drag onto its place, for
// one found by dragging), until the level has ended.

using Scripts::Core::Main::System::HiddenObj;
using Scripts::Core::Main::System::LevelManager;
using Scripts::Core::Main::Utility::DragObj::DragObj;
using spy::Vec2;
using spy::Vec3;

namespace {

using Size = spytest::ScreenSize;
using spytest::FlatLevel;
constexpr Size kSizes[] = {{1080, 2340}, {720, 1280}, {2340, 1080}, {1280, 720}, {405, 720}};

std::string SizeName(Size s) { return std::to_string(s.width) + " x " + std::to_string(s.height); }

/// The framework level's targets still to find, in the manager's order.
std::vector<HiddenObj*> Remaining()
{
    std::vector<HiddenObj*> out;
    if (LevelManager* manager = LevelManager::LevelManagerInstance.Get())
        manager->Targets().ForEach([&](const std::string&, const spy::Handle<HiddenObj>& h) {
            if (HiddenObj* obj = h.Get()) out.push_back(obj);
        });
    return out;
}

/// Whether the manager no longer waits for the target (some stay on show once found).
bool Found(HiddenObj* target)
{
    const std::vector<HiddenObj*> left = Remaining();
    return std::find(left.begin(), left.end(), target) == left.end();
}

/// Finds every target of a framework flat level; the names of those it found go into `found`.
void PlayFrameworkLevel(const char* scene, Size size, std::uint64_t seed, std::set<std::string>& found)
{
    FlatLevel level(scene, size, seed);
    ASSERT_TRUE(level.Ready());
    const std::size_t total = Remaining().size();
    EXPECT_GT(total, 0u);
    for (std::size_t round = 0; round < total && !Remaining().empty(); ++round) {
        HiddenObj* target = Remaining().front();
        const std::string name = target->Owner().Name();
        SCOPED_TRACE(name);
        Vec2 at;
        if (DragObj* drag = target->Owner().GetComponent<DragObj>()) {
            // Found by a drag onto its place: the view is brought between the two, and both
            // must show clear of the buttons at once.
            spy::SceneObject* place = level.World().FindObject(drag->DropRegionName);
            ASSERT_NE(place, nullptr) << drag->DropRegionName;
            const Vec3 from = target->Owner().Position(), to = place->Position();
            // All the way out, then a little in: a view at its furthest zoom may be pinned.
            for (int pinch = 0; pinch < 4; ++pinch) level.Pinch(-250.0f);
            level.Pinch(10.0f);
            // Zoomed in step by step until the two show clear of the lists, the view kept on
            // the middle between them.
            for (int step = 0; step < 8; ++step) {
                Vec2 middle;
                level.BringOnScreen((from + to) * 0.5f, middle, true);
                const Vec2 up(0.0f, level.Centre().y - level.Screen((from + to) * 0.5f).y);
                const Vec2 start = level.DragStart(up);
                level.Drag(start, start + up);
                if (level.Clear(level.Screen(from)) && level.Clear(level.Screen(to))) break;
                level.Pinch(15.0f);
            }
            const Vec2 a = level.Screen(from), b = level.Screen(to);
            ASSERT_TRUE(level.Clear(a) && level.Clear(b)) << "it shows at (" << a.x << ", " << a.y << ") and "
                                                          << place->Name() << " at (" << b.x << ", " << b.y << ")";
            level.Drag(a, b, 24);
            level.Frames(60);
        }
        // Something lying over it (the seaside's crate) gives way to taps first.
        for (int tap = 0; tap < 3 && !Found(target); ++tap) {
            ASSERT_TRUE(level.BringOnScreen(target->Owner().Position(), at))
                << "cannot be brought clear of the buttons; it shows at (" << at.x << ", " << at.y << ")";
            level.Tap(at);
            level.Frames(90);
        }
        EXPECT_TRUE(Found(target)) << "a tap at (" << at.x << ", " << at.y << ")";
        if (!Found(target)) break;
        found.insert(name);
        level.Frames(30);
    }
    EXPECT_TRUE(Remaining().empty()) << "the level ends once every target is found";
    if (spy::SceneObject* end = level.World().FindPath("Canvas/GameEndPanel")) {
        EXPECT_TRUE(end->IsActiveInHierarchy()) << "the finish panel shows";
    }
}

} // namespace

TEST(ShippedFlatReach, EveryFindableOfTheFrameworksFlatLevelsIsFoundAtEveryScreenSize)
{
    for (const char* scene : {"Meadow", "Seaside", "Pond"}) {
        for (Size size : kSizes) {
            SCOPED_TRACE(std::string(scene) + ", " + SizeName(size));
            // The meadow draws four of its seven things each run: seeded runs until each was one.
            std::set<std::string> seen;
            for (std::uint64_t seed = 1; seed <= 8 && !testing::Test::HasFailure(); ++seed) {
                SCOPED_TRACE("seed " + std::to_string(seed));
                PlayFrameworkLevel(scene, size, seed, seen);
                if (scene != std::string("Meadow")) break;
                if (seen.size() == 7u) break;
            }
            if (scene == std::string("Meadow")) {
                EXPECT_EQ(seen.size(), 7u) << "every thing was a target once";
            }
        }
    }
}

TEST(ShippedFlatReach, EveryKeyOfTheGardenIsFoundAtEveryScreenSize)
{
    for (Size size : kSizes) {
        SCOPED_TRACE(SizeName(size));
        FlatLevel level("Garden", size, 1);
        ASSERT_TRUE(level.Ready());
        std::vector<spy::Component*> all;
        level.World().FindAll(HiddenObject::StaticType(), all);
        ASSERT_EQ(all.size(), 5u);
        for (spy::Component* c : all) {
            auto* key = static_cast<HiddenObject*>(c);
            SCOPED_TRACE(key->Owner().Name());
            Vec2 at;
            ASSERT_TRUE(level.BringOnScreen(key->Owner().Position(), at))
                << "cannot be brought clear of the buttons; it shows at (" << at.x << ", " << at.y << ")";
            level.Tap(at);
            level.Frames(30);
            EXPECT_TRUE(key->IsFound()) << "a tap at (" << at.x << ", " << at.y << ")";
        }
    }
}
