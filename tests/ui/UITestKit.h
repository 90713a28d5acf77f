#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRaycaster.h"
#include "engine/ui/UIRect.h"

namespace spytest {

/// One world with an 800 × 600 screen, and builders for small UI trees.
struct UIWorld : ::testing::Test {
    spy::World world;
    spy::Screen& screen = spy::Screen::Current();

    UIWorld()
    {
        spy::Log::SetEcho(false);
        screen.SetSize(800, 600);
    }

    /// An overlay canvas with a ray caster.
    static spy::Canvas& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0)
    {
        spy::SceneObject* object = spy::SceneObject::Create(name);
        object->AddComponent<spy::UIRect>();
        auto* canvas = object->AddComponent<spy::Canvas>();
        canvas->sortingOrder = sortingOrder;
        object->AddComponent<spy::UIRaycaster>();
        return *canvas;
    }

    /// An element with a UIRect laid out by the setters.
    static spy::UIRect& MakeRect(const std::string& name, spy::SceneObject& parent, spy::Vec2 anchoredPosition,
                                 spy::Vec2 sizeDelta, spy::Vec2 anchorMin = spy::Vec2(0.5f),
                                 spy::Vec2 anchorMax = spy::Vec2(0.5f), spy::Vec2 pivot = spy::Vec2(0.5f))
    {
        spy::SceneObject* object = spy::SceneObject::Create(name, &parent);
        auto* rect = object->AddComponent<spy::UIRect>();
        rect->SetAnchors(anchorMin, anchorMax);
        rect->SetPivot(pivot);
        rect->SetSizeDelta(sizeDelta);
        rect->SetAnchoredPosition(anchoredPosition);
        return *rect;
    }

    /// A centre-anchored image at `position` (canvas units from the parent's centre).
    static spy::UIImage& MakeImage(const std::string& name, spy::SceneObject& parent, spy::Vec2 position,
                                   spy::Vec2 size = spy::Vec2(100.0f))
    {
        return *MakeRect(name, parent, position, size).Owner().AddComponent<spy::UIImage>();
    }
};

/// A mouse driven from the test: each call describes the next frame.
class ScriptedMouse : public spy::InputSource {
public:
    void Poll(spy::InputFrame& frame) override
    {
        frame.mousePresent = true;
        frame.mousePosition = m_position;
        frame.held[0] = m_held;
        frame.pressed[0] = m_pressed;
        frame.released[0] = m_released;
        m_pressed = m_released = false;
    }
    void Press(spy::Vec2 at)
    {
        m_position = at;
        m_held = m_pressed = true;
    }
    void MoveTo(spy::Vec2 at) { m_position = at; }
    void Release(spy::Vec2 at)
    {
        m_position = at;
        m_held = false;
        m_released = true;
    }

private:
    spy::Vec2 m_position{0.0f};
    bool m_held = false;
    bool m_pressed = false;
    bool m_released = false;
};

} // namespace spytest
