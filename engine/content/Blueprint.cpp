#include "engine/content/Blueprint.h"

#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

namespace spy {

SPY_DEFINE_TYPE(Blueprint) {}

SceneObject* Instantiate(const Blueprint* blueprint, SceneObject* parent)
{
    ContentLibrary* lib = ContentLibrary::Current();
    if (!blueprint || !lib) {
        Log::Error("Instantiate: no blueprint to copy");
        return nullptr;
    }
    auto built = lib->BuildBlueprint(*blueprint);
    if (!built) {
        Log::Error(built.Message());
        return nullptr;
    }
    if (parent) return parent->AdoptChild(std::move(built).Value());
    SceneObject* raw = built.Value().get();
    World::Current().AttachRoot(std::move(built).Value());
    return raw;
}

} // namespace spy
