#pragma once

#include <vector>

#include "engine/core/World.h"

namespace spy {

class Canvas;
class CanvasScaler;
class FlowLayout;
class PortraitRect;
class StackLayout;
class UIRect;

/// The UI layout pass. At the start of every frame (before start hooks and the pointer phase)
/// it applies the canvas scalers, places every root canvas for the current screen, gives each
/// element with a PortraitRect the rectangle for its canvas's shape, lines up the children of
/// every stack and flow layout, and brings every enabled UIRect's local position up to date
/// with its fields and its parent's size.
/// Components register themselves while enabled. Allocates nothing once the UI is built.
class UILayout : public WorldService {
public:
    /// The live world's layout pass; installed on first use (with the Screen before it).
    static UILayout& Current();
    /// The live world's layout pass if it is installed, else nullptr.
    static UILayout* Find();

    /// Runs the pass now.
    void Update();

    /// Registration, done by the components themselves while they are enabled; adding twice is harmless.
    void Add(UIRect& rect);
    /// Forgets the rectangle; unknown ones are ignored.
    void Remove(UIRect& rect);
    /// As for rectangles.
    void Add(Canvas& canvas);
    /// As for rectangles.
    void Remove(Canvas& canvas);
    /// As for rectangles.
    void Add(CanvasScaler& scaler);
    /// As for rectangles.
    void Remove(CanvasScaler& scaler);
    /// As for rectangles.
    void Add(PortraitRect& portrait);
    /// As for rectangles.
    void Remove(PortraitRect& portrait);
    /// As for rectangles.
    void Add(FlowLayout& flow);
    /// As for rectangles.
    void Remove(FlowLayout& flow);
    /// As for rectangles.
    void Add(StackLayout& stack);
    /// As for rectangles.
    void Remove(StackLayout& stack);

    /// The enabled canvases, nested ones included, in no particular order.
    const std::vector<Canvas*>& Canvases() const { return m_canvases; }

    /// Runs the pass.
    void BeginFrame() override { Update(); }
    /// Takes a position written to a UI element's transform into its anchoredPosition, and
    /// places the Camera-mode canvases that follow the moved object.
    void ObjectMoved(SceneObject& object) override;

private:
    std::vector<UIRect*> m_rects;
    std::vector<Canvas*> m_canvases;
    std::vector<CanvasScaler*> m_scalers;
    std::vector<PortraitRect*> m_portraits;
    std::vector<StackLayout*> m_stacks;
    std::vector<FlowLayout*> m_flows;
};

} // namespace spy
