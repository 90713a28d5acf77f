#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/detail/ContentJson.h"
#include "engine/core/Result.h"
#include "engine/core/TypeInfo.h"

namespace spy {

class ContentLibrary;
class SceneObject;

/// Builds the objects of one document (a scene, or one copy of a blueprint) and resolves the
/// references among them once the whole document stands.
class ContentBuilder {
public:
    ContentBuilder(ContentLibrary& library, std::string file) : m_library(library), m_file(std::move(file)) {}

    // parentPath is empty for a root, otherwise the slash-separated names above the node, as in
    // "Room/Door"; it serves error messages only.
    Result<std::unique_ptr<SceneObject>> BuildNode(const nlohmann::json& node, const std::string& parentPath);
    Result<void> Resolve(const std::vector<SceneObject*>& roots);
    // Keys in reserved are skipped, because the caller reads them itself.
    Result<void> DecodeFields(const TypeInfo& type, void* owner, const nlohmann::json& values, detail::Site site,
                              std::initializer_list<std::string_view> reserved, bool sceneScope);

private:
    // A scene reference waiting for its target. type and field are borrowed and must stay valid
    // until Resolve; path and site are owned.
    struct Fixup {
        const FieldType* type;
        void* field;
        std::string path;
        detail::Site site;
    };
    // Owns a copy of the listener's JSON, while ops and event are borrowed.
    struct ListenerFixup {
        const EventOps* ops;
        void* event;
        nlohmann::json listener;
        detail::Site site;
    };

    Result<void> DecodeValue(const FieldType& type, void* field, const nlohmann::json& value, const detail::Site& site,
                             bool sceneScope);
    Result<void> ApplyTransform(SceneObject& object, const nlohmann::json& node, const detail::Site& site);
    Result<void> AddComponents(SceneObject& object, const nlohmann::json& list, const detail::Site& site,
                               bool mergeExisting);
    /// A blueprint copy's "overrides": values for objects inside the copy, by their path in it.
    Result<void> ApplyOverrides(SceneObject& copy, const nlohmann::json& list, const detail::Site& site);
    SceneObject* FindInScope(const std::vector<SceneObject*>& roots, std::string_view path) const;

    /// Counts an object against the load's limits (see ContentLibrary::kMaxNesting).
    Result<void> CountObject(const detail::Site& site);

    ContentLibrary& m_library;
    std::string m_file;
    std::vector<Fixup> m_fixups;
    std::vector<ListenerFixup> m_listeners;
};

} // namespace spy
