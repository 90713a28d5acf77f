#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/backends/sdl_gl/TextMeasure.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIClip.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRect.h"
#include "game/play/UIPanelAnimation.h"

namespace spytest {

/// A screen rectangle in pixels from the bottom-left.
struct ScreenBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    ScreenBox Intersect(const ScreenBox& o) const
    {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    /// Shrunk by `d` on every side: edges that touch or overlap by a pixel are not an overlap.
    ScreenBox Inset(float d) const { return {x0 + d, y0 + d, x1 - d, y1 - d}; }
    bool Contains(const ScreenBox& o, float slack = 0.5f) const
    {
        return o.x0 >= x0 - slack && o.y0 >= y0 - slack && o.x1 <= x1 + slack && o.y1 <= y1 + slack;
    }
    std::string Show() const { return fmt::format("[{:.0f},{:.0f} {:.0f},{:.0f}]", x0, y0, x1, y1); }
};

/// What the renderer draws of a UI tree and where, in its drawing order, for layout checks at any
/// screen size: every visible text (where its letters land, measured as the renderer lays them
/// out), every button, and every image that hides what lies under it.
class LayoutProbe {
public:
    enum class Kind { Text, Button, Image };
    struct Item {
        Kind kind;
        const spy::SceneObject* object;
        std::string path;
        /// Where it shows: clipped by the scroll views it is inside.
        ScreenBox box;
        /// The text, for texts.
        std::string text;
        /// Inside a scroll view's clip: parts of it may be scrolled away on purpose.
        bool clipped = false;
        /// An image with nothing of what lies under it showing through.
        bool opaque = false;
        /// An image that covers the whole screen and takes the taps: what lies under it is out of play.
        bool modal = false;
        /// The nearest image above the item in the hierarchy (its plate, button or panel), or -1.
        int holder = -1;
        /// For texts: whether the label's rectangle is centred inside its holder, so that its
        /// letters belong inside it (a label beside its badge does not).
        bool insideHolder = false;
        /// The root canvas it is drawn in.
        const spy::Canvas* canvas = nullptr;
        /// For images: whether other elements are drawn inside it (a panel, a plate).
        bool container = false;
        /// Drawing order.
        int order = 0;
        /// For images: an open panel (a UIPanelAnimation that is open), which is on top of
        /// everything of its canvas and of the canvases drawn before it.
        bool openPanel = false;
    };

    /// Everything visible now, in drawing order.
    std::vector<Item> Collect(spy::World& world)
    {
        m_items.clear();
        m_screen = {0, 0, static_cast<float>(spy::Screen::Current().Width()),
                    static_cast<float>(spy::Screen::Current().Height())};
        std::vector<std::pair<spy::Canvas*, std::size_t>> roots;
        if (spy::UILayout* layout = spy::UILayout::Find())
            for (spy::Canvas* c : layout->Canvases())
                if (c->IsRootCanvas() && c->Owner().IsActiveInHierarchy()) roots.emplace_back(c, roots.size());
        std::stable_sort(roots.begin(), roots.end(),
                         [](const auto& a, const auto& b) { return a.first->sortingOrder < b.first->sortingOrder; });
        (void)world;
        for (auto& [canvas, index] : roots) {
            m_canvas = canvas;
            Walk(canvas->Owner(), ScreenBox{-1e30f, -1e30f, 1e30f, 1e30f}, false, -1);
        }
        return m_items;
    }

    /// What is wrong with the layout: one line each.
    std::vector<std::string> Problems(const std::vector<Item>& items) const
    {
        std::vector<std::string> out;
        auto hiddenBy = [&](std::size_t a, const ScreenBox& part, std::size_t until) -> bool {
            // An opaque image drawn after `a` (and not holding it) that covers `part` hides it
            // there, as long as the image comes before `until`; the picture of the item at
            // `until` itself (a button's face) hides nothing for it.
            const spy::SceneObject* upper = until < items.size() ? items[until].object : nullptr;
            for (std::size_t c = a + 1; c < items.size() && c < until; ++c) {
                const Item& cover = items[c];
                if (cover.kind != Kind::Image || !cover.opaque) continue;
                if (items[a].object->IsDescendantOf(*cover.object) || items[a].object == cover.object) continue;
                if (upper && (cover.object == upper || cover.object->IsDescendantOf(*upper))) continue;
                if (cover.box.Contains(part, 0.5f)) return true;
            }
            return false;
        };
        auto outOfPlay = [&](std::size_t a) {
            for (std::size_t c = a + 1; c < items.size(); ++c)
                if (items[c].modal && !items[a].object->IsDescendantOf(*items[c].object)) return true;
            return false;
        };
        auto inside = [](const Item& a, const Item& b) {
            return a.object == b.object || a.object->IsDescendantOf(*b.object);
        };
        // A button's own texts and the buttons inside it (a card's padlock) belong to it; two
        // texts never overlap, whoever holds them.
        auto related = [&](const Item& a, const Item& b) {
            if (a.object == b.object) return true;
            if (a.kind == Kind::Text && b.kind == Kind::Text) return false;
            if (inside(a, b) || inside(b, a)) return true;
            const Item& text = a.kind == Kind::Text ? a : b;
            const Item& button = a.kind == Kind::Text ? b : a;
            const spy::SceneObject* outer = OuterButton(*button.object);
            return outer && text.object->IsDescendantOf(*outer);
        };
        // What an open panel holds stays on it (the daily reward's tiles), and nothing outside
        // it is drawn over it (a carousel's card over the leaderboard), unless a panel of its
        // own over the whole screen comes later.
        for (std::size_t p = 0; p < items.size(); ++p) {
            const Item& panel = items[p];
            if (!panel.openPanel || outOfPlay(p)) continue;
            for (std::size_t c = p + 1; c < items.size(); ++c) {
                const Item& over = items[c];
                if (inside(over, panel)) {
                    if (!over.clipped && !panel.box.Contains(over.box, 1.0f))
                        out.push_back(fmt::format("{} {} leaves its open panel {} {}", over.path, over.box.Show(),
                                                  panel.path, panel.box.Show()));
                    continue;
                }
                if (over.modal) break;
                ScreenBox part = over.box.Inset(1.0f).Intersect(panel.box.Inset(1.0f));
                if (!part.Empty())
                    out.push_back(fmt::format("{} {} is drawn over the open panel {} {}", over.path, over.box.Show(),
                                              panel.path, panel.box.Show()));
            }
        }
        // A panel is opaque where it holds text: an opaque image of the panel's own lies under
        // each of its texts, so nothing of the scene behind shows through the letters.
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& text = items[i];
            if (text.kind != Kind::Text || text.clipped) continue;
            const spy::SceneObject* panel = PanelOf(*text.object);
            if (!panel || hiddenBy(i, text.box, items.size())) continue;
            bool backed = false;
            for (std::size_t c = 0; c < i && !backed; ++c) {
                const Item& under = items[c];
                backed = under.kind == Kind::Image && under.opaque &&
                         (under.object == panel || under.object->IsDescendantOf(*panel)) &&
                         under.box.Contains(text.box, 1.0f);
            }
            if (!backed)
                out.push_back(fmt::format("text {} \"{}\" {} of panel {} has nothing opaque of the panel under it",
                                          text.path, text.text, text.box.Show(), panel->Path()));
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& a = items[i];
            if (a.kind == Kind::Image) continue;
            if (hiddenBy(i, a.box, items.size())) continue;
            const char* what = a.kind == Kind::Text ? "text" : "button";
            if (!a.clipped && !m_screen.Contains(a.box, 1.0f))
                out.push_back(
                    fmt::format("{} {} {} leaves the screen {}", what, a.path, a.box.Show(), m_screen.Show()));
            if (a.kind == Kind::Text && a.holder >= 0 && a.insideHolder && !a.clipped) {
                const Item& h = items[static_cast<std::size_t>(a.holder)];
                if (!h.box.Contains(a.box, 2.0f))
                    out.push_back(fmt::format("text {} \"{}\" {} spills out of {} {}", a.path, a.text, a.box.Show(),
                                              h.path, h.box.Show()));
                if (!h.clipped && !h.modal && !m_screen.Contains(h.box, 1.0f))
                    out.push_back(fmt::format("{} {}, which holds text {}, leaves the screen {}", h.path, h.box.Show(),
                                              a.path, m_screen.Show()));
            }
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                const Item& b = items[j];
                if (b.kind == Kind::Image) {
                    // An opaque image over part of a text or button cuts it, unless a panel over
                    // everything has taken it out of play.
                    ScreenBox part = a.box.Inset(1.0f).Intersect(b.box);
                    // A panel opened over the screen may lie over what is beside it; an overlay
                    // of its own canvas (an advert's banner) or a lone picture may not.
                    const bool cuts = b.opaque && (b.canvas != a.canvas || !b.container);
                    if (cuts && !inside(a, b) && !inside(b, a) && !part.Empty() && !hiddenBy(i, part, j) &&
                        !outOfPlay(i))
                        out.push_back(
                            fmt::format("image {} {} cuts {} {} {}", b.path, b.box.Show(), what, a.path, a.box.Show()));
                    continue;
                }
                if (related(a, b)) continue;
                // Two buttons side by side may share an edge; a text that touches one does not lie over it.
                ScreenBox part = a.box.Inset(1.0f).Intersect(b.box.Inset(1.0f));
                if (part.Empty() || hiddenBy(i, part, j)) continue;
                if (a.kind == Kind::Button && b.kind == Kind::Button && outOfPlay(i)) continue;
                out.push_back(fmt::format("{} {} {} lies over {} {} {}", b.kind == Kind::Text ? "text" : "button",
                                          b.path, b.box.Show(), what, a.path, a.box.Show()));
            }
        }
        return out;
    }

private:
    void Walk(const spy::SceneObject& object, ScreenBox clip, bool clipped, int holder)
    {
        const spy::UIRect* rect = object.GetComponent<spy::UIRect>();
        float alpha = -1.0f;
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            spy::Component* c = object.ComponentAt(i);
            if (!c->IsActiveAndEnabled() || !rect) continue;
            auto* image = dynamic_cast<spy::UIImage*>(c);
            auto* label = dynamic_cast<spy::TextLabel*>(c);
            auto* button = dynamic_cast<spy::Button*>(c);
            if (!image && !label && !button) continue;
            if (alpha < 0.0f) alpha = spy::EffectiveAlpha(object);
            if (alpha <= 0.01f) break;
            if (image && image->color.w * alpha > 0.01f) {
                Item item{Kind::Image, &object, object.Path(), Box(object, rect->LocalRect()).Intersect(clip)};
                for (std::size_t k = 0; k < object.ChildCount(); ++k)
                    item.container = item.container || object.Child(k)->IsActiveInHierarchy();
                item.opaque = image->color.w * alpha >= 0.95f && Opaque(image->sprite.Get());
                item.modal = image->raycastTarget && item.box.Contains(m_screen, 1.0f);
                if (auto* panel = object.GetComponent<UIPanelAnimation>(); panel && panel->IsActiveAndEnabled())
                    item.openPanel = panel->IsOpen();
                Add(std::move(item), clipped, holder);
                holder = static_cast<int>(m_items.size()) - 1;
            } else if (label && label->color.w * alpha > 0.01f && !label->Text().empty()) {
                auto drawn = m_measure.DrawnArea(*label, m_canvas->ScaleFactor());
                if (!drawn) continue;
                Item item{Kind::Text, &object, object.Path(), Box(object, *drawn).Intersect(clip)};
                item.text = label->Text();
                if (holder >= 0) {
                    const ScreenBox own = Box(object, rect->LocalRect());
                    const float cx = (own.x0 + own.x1) * 0.5f, cy = (own.y0 + own.y1) * 0.5f;
                    const ScreenBox& h = m_items[static_cast<std::size_t>(holder)].box;
                    item.insideHolder = cx >= h.x0 && cx <= h.x1 && cy >= h.y0 && cy <= h.y1;
                }
                Add(std::move(item), clipped, holder);
            } else if (button) {
                Add(Item{Kind::Button, &object, object.Path(), Box(object, rect->LocalRect()).Intersect(clip)}, clipped,
                    holder);
            }
        }
        if (rect && spy::ClipsChildren(object)) {
            clip = clip.Intersect(Box(object, rect->LocalRect()));
            clipped = true;
        }
        for (std::size_t i = 0; i < object.ChildCount(); ++i) {
            const spy::SceneObject* child = object.Child(i);
            if (child->IsActiveInHierarchy() && !child->IsDestroying()) Walk(*child, clip, clipped, holder);
        }
    }

    void Add(Item item, bool clipped, int holder)
    {
        if (item.box.Empty()) return;
        item.clipped = clipped;
        item.holder = holder;
        item.canvas = m_canvas;
        item.order = static_cast<int>(m_items.size());
        m_items.push_back(std::move(item));
    }

    /// The panel `object` is on: the nearest object at or above it that opens and closes as one
    /// (a UIPanelAnimation, or an object named as a panel), or nullptr.
    static const spy::SceneObject* PanelOf(const spy::SceneObject& object)
    {
        for (const spy::SceneObject* o = &object; o; o = o->Parent()) {
            const std::string& name = o->Name();
            if (o->GetComponent<UIPanelAnimation>() || (name.size() > 5 && name.ends_with("Panel"))) return o;
        }
        return nullptr;
    }

    /// The outermost object at or above `object` that is a button.
    static const spy::SceneObject* OuterButton(const spy::SceneObject& object)
    {
        const spy::SceneObject* outer = nullptr;
        for (const spy::SceneObject* o = &object; o; o = o->Parent())
            if (o->GetComponent<spy::Button>()) outer = o;
        return outer;
    }

    ScreenBox Box(const spy::SceneObject& object, const spy::UIRect::Rect& local) const
    {
        spy::Vec2 lo(1e30f), hi(-1e30f);
        for (spy::Vec2 corner :
             {local.min, local.max, spy::Vec2(local.min.x, local.max.y), spy::Vec2(local.max.x, local.min.y)}) {
            spy::Vec2 p =
                spy::UIWorldToScreenPoint(m_canvas->EventCamera(), object.TransformPoint(spy::Vec3(corner, 0.0f)));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return {lo.x, lo.y, hi.x, hi.y};
    }

    /// Whether every texel of the sprite's rectangle is opaque; no sprite is a plain colour.
    bool Opaque(const spy::Sprite* sprite)
    {
        if (!sprite) return true;
        const spy::Texture* texture = sprite->texture.Get();
        if (!texture) return true;
        auto it = m_opaque.find(texture);
        if (it != m_opaque.end()) return it->second;
        bool opaque = true;
        const spy::Vec4 r = sprite->TextureRect();
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.w) && opaque; ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.z); ++x)
                if (texture->Texel(x, y).a < 0.95f) {
                    opaque = false;
                    break;
                }
        m_opaque.emplace(texture, opaque);
        return opaque;
    }

    spy::TextMeasure m_measure;
    std::vector<Item> m_items;
    std::map<const spy::Texture*, bool> m_opaque;
    const spy::Canvas* m_canvas = nullptr;
    ScreenBox m_screen;
};

} // namespace spytest
