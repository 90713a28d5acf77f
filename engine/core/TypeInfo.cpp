/*
 * Answers lookups of fields and operations along a type's base chain, and of types by content
 * name. Static initialisers only link nodes into a pending list; the first registry access builds
 * those type infos and files them under full and short names.
 */
#include "engine/core/TypeInfo.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/core/Assert.h"

namespace spy {

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const
{
    // Derived types come first, so a field here hides a base's field of the same name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operationName) const
{
    for (const TypeInfo* t = this; t; t = t->base)
        for (const OperationInfo& op : t->operations)
            if (op.name == operationName) return &op;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const
{
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const FieldInfo& f : (*it)->fields) out.push_back(&f);
    return out;
}

namespace {

struct Registry {
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    // Last name segment -> type, or nullptr once two types share it.
    std::map<std::string, const TypeInfo*, std::less<>> byShortName;
};

constinit TypeRegistry::AutoEntry* g_pendingTypes = nullptr;

Registry& GetRegistry()
{
    static Registry registry;
    // Types noted by static initialisers join on first use, when every file's statics exist.
    while (TypeRegistry::AutoEntry* entry = g_pendingTypes) {
        // Unlink before registering: Register calls GetRegistry again, and that nested call must
        // see only the rest. With A then B pending, B is filed first, inside A's registration.
        g_pendingTypes = entry->next;
        const TypeInfo& type = entry->get();
        if (type.category != TypeCategory::Struct) TypeRegistry::Register(type);
    }
    return registry;
}

} // namespace

TypeRegistry::AutoEntry::AutoEntry(const TypeInfo& (*getType)()) : get(getType), next(g_pendingTypes)
{
    g_pendingTypes = this;
}

void TypeRegistry::Register(const TypeInfo& type)
{
    Registry& r = GetRegistry();
    auto [it, inserted] = r.byName.emplace(std::string(type.name), &type);
    SPY_ASSERT_MSG(inserted || it->second == &type, "two types share one content name");
    if (!inserted) return;
    std::string_view full = type.name;
    std::size_t dot = full.rfind('.');
    // A name without a dot is already its own short name; "Scripts.Core.Main.System.CameraView3D"
    // also gets "CameraView3D".
    if (dot == std::string_view::npos) return;
    std::string shortName(full.substr(dot + 1));
    auto [sit, sinserted] = r.byShortName.emplace(shortName, &type);
    // The null entry stays in the map, so a third type with this short name cannot claim it.
    if (!sinserted && sit->second != &type) sit->second = nullptr;
}

const TypeInfo* TypeRegistry::Find(std::string_view name)
{
    Registry& r = GetRegistry();
    // Full names win over short ones; a shared short name gives nullptr, just like an unknown
    // name.
    if (auto it = r.byName.find(name); it != r.byName.end()) return it->second;
    if (auto it = r.byShortName.find(name); it != r.byShortName.end()) {
        // A short name that a plain-named type also uses is taken by that type (found above).
        return it->second;
    }
    return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::All(TypeCategory category)
{
    std::vector<const TypeInfo*> out;
    // The map iterates in key order, which gives the sorting by name.
    for (auto& [name, type] : GetRegistry().byName)
        if (type->category == category) out.push_back(type);
    return out;
}

} // namespace spy
