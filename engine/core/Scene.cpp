/*
 * Finds objects by name or path, starting from the scene's roots in order.
 */
#include "engine/core/Scene.h"

#include "engine/core/SceneObject.h"

namespace spy {

Scene::~Scene() = default;

SceneObject* Scene::FindRoot(std::string_view name) const
{
    for (const auto& r : m_roots)
        if (r->Name() == name) return r.get();
    return nullptr;
}

SceneObject* Scene::FindPath(std::string_view path) const
{
    std::size_t slash = path.find('/');
    // Without a slash, substr(0, npos) takes the whole path as the root name.
    SceneObject* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    return root->FindPath(path.substr(slash + 1));
}

} // namespace spy
