#include "engine/content/Blueprint.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/detail/FieldCopy.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

namespace spy {

SPY_DEFINE_TYPE(Blueprint) {}

Blueprint::Blueprint() = default;
Blueprint::~Blueprint() = default;

void Blueprint::SetPattern(std::unique_ptr<SceneObject> pattern)
{
    if (pattern) World::Current().Retire(*pattern);
    m_pattern = std::move(pattern);
}

namespace {

/// The objects and components of the copy, made in the pattern's order, each noted in `remap`.
std::unique_ptr<SceneObject> CopyShape(const SceneObject& from, ObjectRemap& remap,
                                       std::vector<std::pair<const Component*, Component*>>& components)
{
    std::unique_ptr<SceneObject> to = SceneObject::CreateDetached(from.Name());
    to->Reserve(from.ComponentCount(), from.ChildCount());
    remap.Add(&from, to.get());
    // A new object stands at the origin, active, on layer 0: only what differs is written.
    if (!from.IsActiveSelf()) to->SetActive(false);
    if (from.Layer() != 0) to->SetLayer(from.Layer());
    if (from.LocalPosition() != Vec3(0.0f)) to->SetLocalPosition(from.LocalPosition());
    if (from.LocalRotation() != Quat(1.0f, 0.0f, 0.0f, 0.0f)) to->SetLocalRotation(from.LocalRotation());
    if (from.LocalScale() != Vec3(1.0f)) to->SetLocalScale(from.LocalScale());
    for (std::size_t i = 0; i < from.ComponentCount(); ++i) {
        const Component* c = from.ComponentAt(i);
        Component* copy = to->AddComponent(c->GetType());
        copy->SetEnabled(c->IsEnabled());
        remap.Add(c, copy);
        components.emplace_back(c, copy);
    }
    for (std::size_t i = 0; i < from.ChildCount(); ++i) to->AdoptChild(CopyShape(*from.Child(i), remap, components));
    return to;
}

} // namespace

std::unique_ptr<SceneObject> CopyTree(const SceneObject& pattern)
{
    // Copying runs no hook, so nothing can copy again meanwhile: one set of lists serves every
    // copy (one thread of game logic), and steady copying allocates only the copy itself.
    static ObjectRemap remap;
    static std::vector<std::pair<const Component*, Component*>> components;
    remap.Clear();
    components.clear();
    std::unique_ptr<SceneObject> copy = CopyShape(pattern, remap, components);
    // Values last, once every object of the copy exists to be pointed at.
    remap.Seal();
    for (const auto& [from, to] : components)
        CopyFields(from->GetType(), static_cast<Object*>(to), static_cast<const Object*>(from), remap);
    return copy;
}

SceneObject* Instantiate(const Blueprint* blueprint, SceneObject* parent)
{
    ContentLibrary* lib = ContentLibrary::Current();
    if (!blueprint || !lib) {
        Log::Error("Instantiate: no blueprint to copy");
        return nullptr;
    }
    std::unique_ptr<SceneObject> copy;
    if (const SceneObject* pattern = blueprint->Pattern()) {
        copy = CopyTree(*pattern);
    } else {
        auto built = lib->BuildBlueprint(*blueprint);
        if (!built) {
            Log::Error(built.Message());
            return nullptr;
        }
        copy = std::move(built).Value();
    }
    if (parent) return parent->AdoptChild(std::move(copy));
    SceneObject* raw = copy.get();
    World::Current().AttachRoot(std::move(copy));
    return raw;
}

} // namespace spy
