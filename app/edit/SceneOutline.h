#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/edit/JsonText.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace spy {
class Component;
class ContentLibrary;
class SceneObject;
} // namespace spy

namespace spy::edit {

/// What makes an object of the scene the same object across edits: its entry in the file, or
/// for an object inside a blueprint copy the copy's entry and the object's path inside it.
struct ObjectKey {
    const JsonNode* entry = nullptr;
    std::string inner;
    bool operator==(const ObjectKey&) const = default;
    bool operator<(const ObjectKey& other) const
    {
        return entry != other.entry ? entry < other.entry : inner < other.inner;
    }
};

/// One component of an object as the scene builds it.
struct OutlineComponent {
    const TypeInfo* type = nullptr;
    /// The component entries that set its values, later ones winning: one for an object of the
    /// file, none or several for a component a blueprint copy has (the copy's entry or an
    /// override merges into the blueprint's component of that type).
    std::vector<JsonNode*> entries;
    /// The blueprint's component it is a copy of, or nullptr.
    const Component* pattern = nullptr;
};

/// One object of the scene as the scene builds it: the objects of the file and those blueprint
/// copies bring, in the order the built scene has them (a copy's own children first).
struct OutlineObject {
    std::string name;
    OutlineObject* parent = nullptr;
    std::vector<std::unique_ptr<OutlineObject>> children;
    std::vector<OutlineComponent> components;
    /// Its entry in the file; nullptr inside a blueprint copy.
    JsonNode* entry = nullptr;
    /// The blueprint copy's entry it is the root of or lies inside; nullptr for the others.
    JsonNode* copyEntry = nullptr;
    /// The path inside that copy; empty for its root and for objects of the file.
    std::string innerPath;
    /// Its override entry in the copy's "overrides", or nullptr.
    JsonNode* overrideEntry = nullptr;
    /// The blueprint's object it is a copy of, or nullptr.
    const SceneObject* pattern = nullptr;
    /// Whether an override can reach it (a second object of one name inside a copy cannot).
    bool overridable = true;
    /// The blueprint (or model) path a copy's root was made from; empty otherwise.
    std::string blueprint;

    ObjectKey Key() const { return ObjectKey{entry ? entry : copyEntry, innerPath}; }
    bool InsideCopy() const { return entry == nullptr; }
    bool IsCopyRoot() const { return entry && copyEntry == entry; }
    /// The entry its own values (transform, components) are written to: its entry, or its
    /// override entry inside a copy (nullptr while it has none).
    JsonNode* ValueEntry() const { return entry ? entry : overrideEntry; }
};

/// Where the scene refers to an object: a reference field, an item of a list of references, a
/// listener's object or its object argument.
struct ReferenceSite {
    /// The container holding the reference (a path, or {"ref": path}) and its slot there.
    JsonNode* container = nullptr;
    std::size_t index = 0;
    /// The path as written.
    std::string path;
    /// What goes when the object it names goes: an item of a list, a listener (the container
    /// and its slot); nullptr for a plain reference, which becomes null.
    JsonNode* removeFrom = nullptr;
    std::size_t removeIndex = 0;
    /// What it needs of the object: a component type, or SceneObject's for the object itself.
    const TypeInfo* wants = nullptr;
    /// The object and component entry the reference belongs to, and its field's name.
    OutlineObject* owner = nullptr;
    JsonNode* componentEntry = nullptr;
    std::string field;
};

/// The scene file's objects as the scene builds them, with their values: what the file sets,
/// else what the blueprint a copy comes from has, else the class's defaults. Built from the
/// document and rebuilt after every edit that changes the tree.
class SceneOutline {
public:
    explicit SceneOutline(ContentLibrary& library);
    ~SceneOutline();

    void Build(const JsonDocument& document);
    const std::vector<std::unique_ptr<OutlineObject>>& Roots() const { return m_roots; }

    /// Names from the root joined by "/", with "[i]" after a name for the i-th (from 0) of
    /// several siblings of that name when i > 0.
    std::string PathOf(const OutlineObject& object) const;
    /// The object at a path as PathOf writes it; nullptr with `problem` set when there is none.
    OutlineObject* Find(std::string_view path, std::string* problem = nullptr) const;
    OutlineObject* Find(const ObjectKey& key) const;
    /// The object a reference in the content names ("the first object of each name"), or nullptr.
    OutlineObject* Resolve(std::string_view path) const;
    /// Every object, depth first in scene order.
    void ForEach(const std::function<void(OutlineObject&)>& visit) const;

    /// A component of `object` whose type is `type` or derives from it, the index-th of them.
    OutlineComponent* FindComponent(OutlineObject& object, const TypeInfo& type, std::size_t index) const;

    /// The value of a component's scene-configured field, as the content writes it.
    nlohmann::json ValueOf(const OutlineComponent& component, const FieldInfo& field) const;
    /// "position", "rotation" (Euler degrees) and "scale" of the local transform, "name",
    /// "active" and "layer", as the content writes them.
    nlohmann::json ObjectValue(const OutlineObject& object, std::string_view key) const;
    /// The local transform's parts as numbers.
    Vec3 LocalPosition(const OutlineObject& object) const;
    Vec3 LocalEuler(const OutlineObject& object) const;
    Vec3 LocalScale(const OutlineObject& object) const;

    /// The built pattern of a blueprint or model, or nullptr (with `problem`) when it does not load.
    const SceneObject* Pattern(const std::string& path, std::string* problem = nullptr);

    /// Every reference to a scene object in the file's component entries.
    std::vector<ReferenceSite> References() const;

    /// The content form of the class's defaults, for each field.
    const nlohmann::json& Defaults(const TypeInfo& type) const;

private:
    std::unique_ptr<OutlineObject> BuildEntry(JsonNode& entry, OutlineObject* parent);
    std::unique_ptr<OutlineObject> BuildInner(const SceneObject& pattern, OutlineObject* parent, JsonNode& copyEntry,
                                              const SceneObject& copyPattern, std::string innerPath);
    void MergeComponents(OutlineObject& object, JsonNode* components);
    const nlohmann::json& PatternValues(const Component& component) const;
    void Collect(OutlineObject& object, JsonNode& componentEntry, std::vector<ReferenceSite>& out) const;

    ContentLibrary& m_library;
    std::vector<std::unique_ptr<OutlineObject>> m_roots;
    std::map<std::string, const SceneObject*> m_patterns;
    std::map<std::string, std::string> m_patternProblems;
    /// Model copies are built by the editor itself (the library makes a new copy on each ask).
    std::vector<std::unique_ptr<SceneObject>> m_ownPatterns;
    mutable std::map<const TypeInfo*, nlohmann::json> m_defaults;
    mutable std::map<const Component*, nlohmann::json> m_patternValues;
};

/// Reads [x, y, z] (or one number for all three, with `uniform`); false when it is not that.
bool ReadVec3(const nlohmann::json& value, Vec3& out, bool uniform = false);
/// [x, y, z] with each float at its shortest.
nlohmann::json Vec3Json(Vec3 v);
/// The name the content gives a type: its last name segment while that is unique.
std::string ContentTypeName(const TypeInfo& type);

} // namespace spy::edit
