#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/headless/ScriptedInput.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/spatial/BoxCollider2D.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/Physics.h"
#include "engine/ui/UIEventSystem.h"

namespace spytest {

/// A shipped flat level in a headless world of a given screen size, played with a finger: drags,
/// pinches, taps and the back key, a frame at a time.
struct ScreenSize {
    int width, height;
};

class FlatLevel {
public:
    FlatLevel(const char* scene, ScreenSize size, std::uint64_t seed = 1) : m_size(size)
    {
        spy::HeadlessConfig config;
        config.content = SPYGLASS_BUILT_CONTENT;
        config.fixedStep = 1.0f / 60.0f;
        config.seed = seed;
        config.screenWidth = size.width;
        config.screenHeight = size.height;
        config.prefs = spy::PreferencesStore::OpenInMemory();
        auto made = spy::CreateHeadlessWorld(std::move(config));
        EXPECT_TRUE(made) << made.Message();
        if (!made) return;
        m_world = std::move(made).Value();
        auto loaded = m_world.world->LoadSceneNow(scene);
        EXPECT_TRUE(loaded) << loaded.Message();
        m_world.input->SetMousePresent(false);
        spy::InputState::Current().SetMouseDriven(false);
        Frames(3);
        // A dialog at the start is read through first.
        for (int line = 0; line < 8; ++line) {
            spy::SceneObject* dialog = m_world.world->FindPath("Canvas/DialogPanel");
            if (!dialog || !dialog->IsActiveInHierarchy()) break;
            spy::UIEventSystem::ClickObject(*dialog);
            Frames(30);
        }
    }

    bool Ready() const { return m_world.world && spy::Camera::Main() && spy::UIEventSystem::Current(); }
    spy::World& World() { return *m_world.world; }
    spy::Camera& Camera() { return *spy::Camera::Main(); }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) m_world.world->Step();
    }

    spy::Vec2 Screen(spy::Vec3 world) { return spy::Vec2(Camera().WorldToScreenPoint(world)); }
    spy::Vec2 Centre() const { return spy::Vec2(m_size.width * 0.5f, m_size.height * 0.5f); }

    /// Whether a finger at `at` lands on the picture, on screen and clear of every button,
    /// list and counter (with a finger's width around it).
    bool Clear(spy::Vec2 at)
    {
        const float margin = 24.0f;
        if (at.x < margin || at.y < margin || at.x > m_size.width - margin || at.y > m_size.height - margin)
            return false;
        for (spy::Vec2 d : {spy::Vec2(0, 0), spy::Vec2(-20, 0), spy::Vec2(20, 0), spy::Vec2(0, -20), spy::Vec2(0, 20)})
            if (spy::UIEventSystem::Current()->IsPointerOverUI(at + d)) return false;
        return true;
    }

    /// Whether a press at `at` meets nothing but the picture (no thing, prop or place).
    bool Bare(spy::Vec2 at)
    {
        const spy::Vec3 world = Camera().ScreenToWorldPoint(spy::Vec3(at, 0.0f));
        std::vector<spy::Component*> boxes;
        m_world.world->FindAll(spy::BoxCollider2D::StaticType(), boxes);
        for (spy::Component* c : boxes)
            if (static_cast<spy::BoxCollider2D*>(c)->OverlapPoint(spy::Vec2(world))) return false;
        spy::RaycastHit hit;
        return !spy::PhysicsWorld::Current().Raycast(Camera().ScreenPointToRay(at), hit) ||
               hit.collider->Owner().Name() == "Picture";
    }

    /// Where a drag by `by` about the centre starts: on the bare picture (a press on a thing
    /// would take the thing, not the view), and clear of the buttons at both ends.
    spy::Vec2 DragStart(spy::Vec2 by)
    {
        for (float dy : {0.0f, 0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f})
            for (float dx : {0.0f, 0.05f, -0.05f})
                if (spy::Vec2 f = Centre() - by * 0.5f + spy::Vec2(dx * m_size.width, dy * m_size.height);
                    Clear(f) && Clear(f + by) && Bare(f))
                    return f;
        return Centre() - by * 0.5f;
    }

    /// One finger pressed at `from`, moved to `to` over some frames and lifted.
    void Drag(spy::Vec2 from, spy::Vec2 to, int frames = 12)
    {
        for (int i = 0; i <= frames + 1; ++i) {
            spy::InputFrame f;
            spy::Touch t;
            t.phase = i == 0 ? spy::TouchPhase::Began : (i > frames ? spy::TouchPhase::Ended : spy::TouchPhase::Moved);
            t.position = from + (to - from) * (static_cast<float>(std::min(i, frames)) / frames);
            t.deltaPosition = i == 0 || i > frames ? spy::Vec2(0.0f) : (to - from) / static_cast<float>(frames);
            f.AddTouch(t);
            m_world.input->Push(f);
            Frames(1);
        }
        m_world.input->Push(spy::InputFrame{});
        Frames(1);
    }

    /// Two fingers about the centre moving apart by `spread` pixels in all (closer when negative):
    /// the flat camera's size shrinks by a hundredth of a unit a pixel.
    void Pinch(float spread, int frames = 10)
    {
        const float start = std::max(300.0f, -spread + 40.0f);
        // Both fingers go down on the bare picture: one on a thing would drag the thing.
        spy::Vec2 centre = Centre();
        for (float dy : {0.0f, 0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f}) {
            const spy::Vec2 c = Centre() + spy::Vec2(0.0f, dy * m_size.height);
            const spy::Vec2 half(start * 0.5f, 0.0f);
            if (Clear(c - half) && Clear(c + half) && Bare(c - half) && Bare(c + half)) {
                centre = c;
                break;
            }
        }
        for (int i = 0; i <= frames; ++i) {
            spy::InputFrame f;
            const float gap = start + spread * static_cast<float>(i) / frames;
            for (int finger = 0; finger < 2; ++finger) {
                spy::Touch t;
                t.id = finger;
                t.phase = i == 0 ? spy::TouchPhase::Began : spy::TouchPhase::Moved;
                const float side = finger == 0 ? -0.5f : 0.5f;
                t.position = centre + spy::Vec2(side * gap, 0.0f);
                t.deltaPosition = i == 0 ? spy::Vec2(0.0f) : spy::Vec2(side * spread / frames, 0.0f);
                f.AddTouch(t);
            }
            m_world.input->Push(f);
            Frames(1);
        }
        m_world.input->Push(spy::InputFrame{});
        Frames(1);
    }

    /// Pans (and, where panning cannot reach, zooms in) until the world point shows at a clear
    /// spot (across the middle if `centred`); whether it does, and where it shows in `at`.
    bool BringOnScreen(spy::Vec3 world, spy::Vec2& at, bool centred = false)
    {
        auto good = [&](spy::Vec2 p) {
            return Clear(p) && (!centred || std::abs(p.x - Centre().x) < m_size.width * 0.05f);
        };
        for (int attempt = 0; attempt < 30; ++attempt) {
            at = Screen(world);
            if (good(at)) return true;
            // A drag from a clear spot towards the centre, as far as the screen allows.
            const spy::Vec2 wanted = Centre() - at;
            const spy::Vec2 reach(m_size.width * 0.7f, m_size.height * 0.7f);
            const spy::Vec2 by(std::clamp(wanted.x, -reach.x, reach.x), std::clamp(wanted.y, -reach.y, reach.y));
            const spy::Vec2 from = DragStart(by);
            const spy::Vec3 before = Camera().Owner().Position();
            Drag(from, from + by);
            // A view that did not move is pinned (at its furthest zoom) or at the picture's edge:
            // the player pinches in, which frees it or lets it reach nearer the edge.
            if (glm::distance(before, Camera().Owner().Position()) < 1e-3f) Pinch(30.0f);
        }
        at = Screen(world);
        return good(at);
    }

    /// One press of the back key (Escape in a window).
    void Back()
    {
        spy::InputFrame f;
        f.backPressed = true;
        m_world.input->Push(f);
        Frames(1);
        m_world.input->Push(spy::InputFrame{});
        Frames(1);
    }

    /// A tap at a screen point: down in one frame, up in the next.
    void Tap(spy::Vec2 at)
    {
        for (spy::TouchPhase phase : {spy::TouchPhase::Began, spy::TouchPhase::Ended}) {
            spy::InputFrame f;
            spy::Touch t;
            t.phase = phase;
            t.position = at;
            f.AddTouch(t);
            m_world.input->Push(f);
            Frames(1);
        }
        m_world.input->Push(spy::InputFrame{});
        Frames(1);
    }

private:
    ScreenSize m_size;
    spy::HeadlessWorld m_world;
};

} // namespace spytest
