/*
 * Forwards scene requests to the current World, by name or by build index, and registers these
 * methods as operations under the names by which content can call them.
 */
#include "engine/content/SceneLoader.h"

#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

namespace spy {

SPY_DEFINE_TYPE(SceneLoader)
{
    t.Operation<&SceneLoader::Load>("Load");
    t.Operation<&SceneLoader::LoadIndex>("LoadIndex");
    t.Operation<&SceneLoader::Reload>("Reload");
}

void SceneLoader::Load(std::string sceneName) { World::Current().LoadScene(sceneName); }

void SceneLoader::LoadIndex(std::int32_t buildIndex) { World::Current().LoadScene(buildIndex); }

void SceneLoader::Reload() { World::Current().LoadScene(World::Current().ActiveBuildIndex()); }

} // namespace spy
