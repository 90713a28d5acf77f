#include "engine/ui/UILayout.h"

#include <algorithm>
#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FlowLayout.h"
#include "engine/ui/PortraitRect.h"
#include "engine/ui/StackLayout.h"
#include "engine/ui/UIRect.h"

namespace spy {
namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T& item)
{
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

template <class T>
void RemoveUnordered(std::vector<T*>& list, T& item)
{
    auto it = std::find(list.begin(), list.end(), &item);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

} // namespace

UILayout& UILayout::Current()
{
    World& world = World::Current();
    if (UILayout* layout = world.Find<UILayout>()) return *layout;
    // The screen goes first so that it is current before the layout reads it in a frame.
    Screen::Current();
    return world.Install(std::make_unique<UILayout>());
}

UILayout* UILayout::Find()
{
    World* world = World::CurrentOrNull();
    return world ? world->Find<UILayout>() : nullptr;
}

// Rectangles come and go by the hundred when lists are rebuilt: each keeps its place in the list.
void UILayout::Add(UIRect& rect)
{
    if (rect.m_layoutIndex < m_rects.size() && m_rects[rect.m_layoutIndex] == &rect) return;
    rect.m_layoutIndex = static_cast<std::uint32_t>(m_rects.size());
    m_rects.push_back(&rect);
}

void UILayout::Remove(UIRect& rect)
{
    const std::uint32_t i = rect.m_layoutIndex;
    if (i >= m_rects.size() || m_rects[i] != &rect) return;
    m_rects[i] = m_rects.back();
    m_rects[i]->m_layoutIndex = i;
    m_rects.pop_back();
    rect.m_layoutIndex = 0xffffffffu;
}
void UILayout::Add(Canvas& canvas) { AddOnce(m_canvases, canvas); }
void UILayout::Remove(Canvas& canvas) { RemoveUnordered(m_canvases, canvas); }
void UILayout::Add(CanvasScaler& scaler) { AddOnce(m_scalers, scaler); }
void UILayout::Remove(CanvasScaler& scaler) { RemoveUnordered(m_scalers, scaler); }
// Like rectangles, whole panels of them come and go.
void UILayout::Add(PortraitRect& portrait)
{
    if (portrait.m_layoutIndex < m_portraits.size() && m_portraits[portrait.m_layoutIndex] == &portrait) return;
    portrait.m_layoutIndex = static_cast<std::uint32_t>(m_portraits.size());
    m_portraits.push_back(&portrait);
}

void UILayout::Remove(PortraitRect& portrait)
{
    const std::uint32_t i = portrait.m_layoutIndex;
    if (i >= m_portraits.size() || m_portraits[i] != &portrait) return;
    m_portraits[i] = m_portraits.back();
    m_portraits[i]->m_layoutIndex = i;
    m_portraits.pop_back();
    portrait.m_layoutIndex = 0xffffffffu;
}
void UILayout::Add(StackLayout& stack) { AddOnce(m_stacks, stack); }
void UILayout::Remove(StackLayout& stack) { RemoveUnordered(m_stacks, stack); }
void UILayout::Add(FlowLayout& flow) { AddOnce(m_flows, flow); }
void UILayout::Remove(FlowLayout& flow) { RemoveUnordered(m_flows, flow); }

void UILayout::Update()
{
    // Scale factors first, then canvas sizes, then the elements, whose sizes derive from both;
    // stacks set their children's fields before those are applied.
    for (std::size_t i = 0; i < m_scalers.size(); ++i) m_scalers[i]->Apply();
    for (std::size_t i = 0; i < m_canvases.size(); ++i) m_canvases[i]->Place();
    for (std::size_t i = 0; i < m_portraits.size(); ++i) m_portraits[i]->Apply();
    for (std::size_t i = 0; i < m_stacks.size(); ++i) m_stacks[i]->Arrange();
    for (std::size_t i = 0; i < m_flows.size(); ++i) m_flows[i]->Arrange();
    for (std::size_t i = 0; i < m_rects.size(); ++i) m_rects[i]->ApplyLocalPosition();
}

void UILayout::ObjectMoved(SceneObject& object)
{
    if (UIRect* rect = object.GetComponent<UIRect>()) rect->AdoptWrittenPosition();
    for (std::size_t i = 0; i < m_canvases.size(); ++i) {
        Canvas& canvas = *m_canvases[i];
        // A canvas below its camera moves with it already; placing it now would read the stale
        // transforms of the objects between them.
        if (canvas.m_followed.Get() == &object && !canvas.Owner().IsDescendantOf(object)) canvas.Place();
    }
}

} // namespace spy
