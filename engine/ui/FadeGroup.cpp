/*
 * Works out an object's opacity, clickability and ray-cast blocking by walking from the object
 * itself up through its parents. Nothing is cached, so an edited group counts from the next query
 * on. The three queries share one walk and differ only in how they fold a group's field into a
 * running result, which starts at the value an object without groups gets.
 */
#include "engine/ui/FadeGroup.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

namespace spy {
namespace {

/// Calls `visit` for each enabled group over the object, nearest first, up to the first object
/// with a group that ignores its parents.
template <class Visit>
void ForEachGroup(const SceneObject& object, Visit visit)
{
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        bool last = false;
        for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
            auto* group = dynamic_cast<FadeGroup*>(o->ComponentAt(i));
            if (!group || !group->IsEnabled() || group->IsDestroying()) continue;
            visit(*group);
            // The walk stops only after all components of this object are seen, so their order
            // does not matter.
            last = last || group->ignoreParentGroups;
        }
        if (last) return;
    }
}

} // namespace

SPY_DEFINE_TYPE(FadeGroup)
{
    t.Field<&FadeGroup::alpha>("alpha");
    t.Field<&FadeGroup::interactable>("interactable");
    t.Field<&FadeGroup::blocksRaycasts>("blocksRaycasts");
    t.Field<&FadeGroup::ignoreParentGroups>("ignoreParentGroups");
}

float EffectiveAlpha(const SceneObject& object)
{
    float alpha = 1.0f;
    // Two nested groups at 0.5 give 0.25. An alpha of 2 counts as 1, so a group can dim but not
    // brighten.
    ForEachGroup(object, [&](const FadeGroup& g) { alpha *= std::clamp(g.alpha, 0.0f, 1.0f); });
    return alpha;
}

bool GroupsInteractable(const SceneObject& object)
{
    bool interactable = true;
    ForEachGroup(object, [&](const FadeGroup& g) { interactable = interactable && g.interactable; });
    return interactable;
}

bool GroupsAllowRaycasts(const SceneObject& object)
{
    bool allowed = true;
    ForEachGroup(object, [&](const FadeGroup& g) { allowed = allowed && g.blocksRaycasts; });
    return allowed;
}

} // namespace spy
