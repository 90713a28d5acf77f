#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"

namespace spy {

class SceneObject;

/// A stored scene object with its components and children, from which code makes copies.
/// Its content is checked when it loads, so copies never fail on bad content. The copy built
/// then is kept as the pattern of the copies code makes: outside every scene, its hooks never
/// run, and it counts for no hook's users.
class Blueprint : public Asset {
    SPY_TYPE(Blueprint, Asset)

    Blueprint();
    ~Blueprint() override;

    /// The stored object tree as the content file gives it.
    const nlohmann::json& Tree() const { return m_tree; }
    void SetTree(nlohmann::json tree) { m_tree = std::move(tree); }
    /// The content file the blueprint came from, for messages.
    const std::string& File() const { return m_file; }
    void SetFile(std::string file) { m_file = std::move(file); }
    /// The built copy later copies are made from, or nullptr.
    const SceneObject* Pattern() const { return m_pattern.get(); }
    /// Keeps a detached object tree built from Tree() as the pattern.
    void SetPattern(std::unique_ptr<SceneObject> pattern);
    /// Objects one copy builds, those of the blueprint copies inside it included; known once
    /// the blueprint has loaded.
    std::size_t ObjectCount() const { return m_objectCount; }
    void SetObjectCount(std::size_t count) { m_objectCount = count; }

private:
    nlohmann::json m_tree;
    std::string m_file;
    std::unique_ptr<SceneObject> m_pattern;
    std::size_t m_objectCount = 0;
};

/// A detached copy of a detached object tree: names, active flags, layers, local transforms,
/// components with their enabled flags and scene-configured values; references and listeners
/// that point into the tree point into the copy. No hook has run on it.
std::unique_ptr<SceneObject> CopyTree(const SceneObject& pattern);

/// Makes a copy of the blueprint under `parent` (or as a root of the active scene); its
/// components' creation and enable hooks run at once when the copy is active. The copy keeps
/// the blueprint's local transform. nullptr (with one logged error) for a missing blueprint.
SceneObject* Instantiate(const Blueprint* blueprint, SceneObject* parent = nullptr);

} // namespace spy
