#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/SceneObject.h"

namespace spy {

class SceneObject;

/// One loaded scene: an ordered list of root objects.
class Scene {
public:
    Scene(std::string name, int buildIndex) : m_name(std::move(name)), m_buildIndex(buildIndex) {}
    ~Scene();

    const std::string& Name() const { return m_name; }
    /// Position in the ordered scene list, or -1 for the scene that holds persistent objects.
    int BuildIndex() const { return m_buildIndex; }
    std::size_t RootCount() const { return m_roots.size(); }
    SceneObject* Root(std::size_t index) const { return m_roots[index].get(); }
    /// First root with the name, active or not.
    SceneObject* FindRoot(std::string_view name) const;
    /// An object by a path of names from a root ("Canvas/Panel/Label"), active or not.
    SceneObject* FindPath(std::string_view path) const;

private:
    friend class World;
    friend class SceneObject;
    std::string m_name;
    int m_buildIndex;
    std::vector<std::unique_ptr<SceneObject>> m_roots;
};

/// Builds scenes from content. The content library provides the real one.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    /// Scene names in build order: the name at position i has build index i.
    virtual const std::vector<std::string>& SceneList() const = 0;
    /// The scene's root objects, detached and fully configured, or one error that names the
    /// file, object, component and field. Nothing of a failed build survives.
    virtual Result<std::vector<std::unique_ptr<SceneObject>>> BuildScene(std::string_view name) = 0;
};

} // namespace spy
