/*
 * Draws a frame's widget list with a pool of reusable UI objects under one canvas root. Show makes
 * the root when its handle is empty, grows the pool to the length of the list, then writes widget
 * i into slot i. Slots past the end of the list are switched off and kept for a later frame. Most
 * properties are compared with what the UI object already holds, while the rotation is compared
 * with the widget the slot showed last.
 */
#include "app/edit/window/EditorOverlay.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"

namespace spy::edit {

SceneObject* EditorOverlay::Root() const { return m_root.Get(); }

void EditorOverlay::Reset()
{
    m_root = nullptr;
    m_slots.clear();
}

void EditorOverlay::Build(World& world)
{
    // Slots of an earlier root are dropped here, so Grow makes every widget object under the new
    // one.
    m_slots.clear();
    SceneObject* root = SceneObject::Create("Editor Overlay");
    world.KeepAcrossSceneLoads(*root);
    root->AddComponent<UIRect>();
    // No scaler: canvas units are screen pixels, as the editor lays its panels out.
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    m_root = root;
}

void EditorOverlay::Grow(std::size_t count)
{
    while (m_slots.size() < count) {
        Slot slot;
        SceneObject* o = SceneObject::Create("Widget", m_root.Get());
        auto* rect = o->AddComponent<UIRect>();
        rect->SetAnchors(Vec2(0.0f), Vec2(0.0f));
        rect->SetPivot(Vec2(0.0f));
        auto* image = o->AddComponent<UIImage>();
        image->raycastTarget = false;
        SceneObject* t = SceneObject::Create("Text", o);
        auto* textRect = t->AddComponent<UIRect>();
        textRect->SetAnchors(Vec2(0.0f), Vec2(1.0f));
        // The text rectangle stretches with its widget but stays 8 units narrower: a widget 100
        // wide leaves 92 for the text.
        textRect->SetSizeDelta(Vec2(-8.0f, 0.0f));
        auto* label = t->AddComponent<TextLabel>();
        label->raycastTarget = false;
        // Starts switched off to agree with the new slot's active flag, so Show switches it on at
        // first use.
        o->SetActive(false);
        slot.object = o;
        slot.textObject = t;
        m_slots.push_back(std::move(slot));
    }
}

void EditorOverlay::Show(World& world, const std::vector<Widget>& widgets, float screenHeight)
{
    if (!m_root) Build(world);
    Grow(widgets.size());
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        SceneObject* o = slot.object.Get();
        if (!o) continue;
        if (i >= widgets.size()) {
            if (slot.active) o->SetActive(false);
            slot.active = false;
            continue;
        }
        const Widget& w = widgets[i];
        if (!slot.active) o->SetActive(true);
        slot.active = true;
        auto* rect = o->GetComponent<UIRect>();
        auto* image = o->GetComponent<UIImage>();
        SceneObject* t = slot.textObject.Get();
        auto* label = t ? t->GetComponent<TextLabel>() : nullptr;
        // Lines turn about their start; rectangles stand from their top-left corner.
        const Vec2 pivot = w.line ? Vec2(0.0f, 0.5f) : Vec2(0.0f, 1.0f);
        if (rect->pivot != pivot) rect->SetPivot(pivot);
        // Widgets count y down from the top and the canvas counts it up from the bottom: on a
        // screen 720 high, a widget at y 100 is placed at 620.
        const Vec2 position(w.at.x, screenHeight - w.at.y);
        if (rect->anchoredPosition != position) rect->SetAnchoredPosition(position);
        if (rect->sizeDelta != w.size) rect->SetSizeDelta(w.size);
        if (slot.shown.angle != w.angle || slot.shown.line != w.line) o->SetLocalEulerAngles(Vec3(0.0f, 0.0f, w.angle));
        image->color = w.color;
        if (label) {
            // True only when the text object's state disagrees with the text: active with nothing
            // to say, or inactive with something.
            if (t->IsActiveSelf() == w.text.empty()) t->SetActive(!w.text.empty());
            if (label->Text() != w.text) label->SetText(w.text);
            label->fontSize = w.fontSize;
            label->alignment = w.align;
            label->color = w.textColor;
        }
        slot.shown = w;
    }
}

} // namespace spy::edit
