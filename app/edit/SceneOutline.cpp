/*
 * Expands a scene's JSON document into a tree in which each blueprint copy shows its inner objects
 * too, then answers questions about paths, values and references on that tree. Build makes the
 * tree through BuildEntry for objects written in the document and BuildInner for those that come
 * from a blueprint's pattern. The tree keeps raw pointers into the document's nodes and into the
 * patterns, so both must outlive it. A value is looked up in layers: what the document writes,
 * then the pattern, then the defaults. Patterns and encoded values are cached per outline, and
 * Build leaves those caches as they are.
 */
#include "app/edit/SceneOutline.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "engine/content/Blueprint.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/FieldJson.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace spy::edit {

using nlohmann::json;

namespace {

/// "Name" or "Name[2]": the name and the sibling index (0 without one).
void SplitSegment(std::string_view segment, std::string& name, std::size_t& index)
{
    // The whole segment is set first, so each early return below leaves a plain name with index 0.
    // "Lamp[2]" becomes "Lamp" and 2, while "Lamp[]", "Lamp[x]" and "[12]" stay names as written.
    name = std::string(segment);
    index = 0;
    if (segment.size() < 4 || segment.back() != ']') return;
    std::size_t open = segment.rfind('[');
    if (open == std::string_view::npos || open == 0 || open + 2 > segment.size() - 1) return;
    std::size_t value = 0;
    for (std::size_t i = open + 1; i + 1 < segment.size(); ++i) {
        char c = segment[i];
        if (c < '0' || c > '9') return;
        value = value * 10 + static_cast<std::size_t>(c - '0');
        // Checked after each digit, so a long run of digits stops here before the multiplication
        // can overflow. 1000000 still passes; 1000001 leaves the segment a plain name.
        if (value > 1'000'000) return;
    }
    name = std::string(segment.substr(0, open));
    index = value;
}

// A root has no parent to ask, so its siblings are the root list itself.
const std::vector<std::unique_ptr<OutlineObject>>& SiblingsOf(const OutlineObject& object,
                                                              const std::vector<std::unique_ptr<OutlineObject>>& roots)
{
    return object.parent ? object.parent->children : roots;
}

// The text is compared as it stands, index brackets included, and the first of several equal names
// wins.
OutlineObject* NamedChild(const std::vector<std::unique_ptr<OutlineObject>>& list, std::string_view name)
{
    for (const auto& o : list)
        if (o->name == name) return o.get();
    return nullptr;
}

// A reference is written either as a plain string or as an object whose sole key is "ref".
// Anything else gives an empty path, which Collect's walker takes as no reference.
std::string ReferencePath(const JsonNode& node)
{
    if (node.IsString()) return node.StringValue();
    if (node.IsObject() && node.Size() == 1 && node.SlotAt(0).key == "ref" && node.At(0)->IsString())
        return node.At(0)->StringValue();
    return {};
}

} // namespace

// With `uniform` a single number fills all three parts, so 2 reads as (2, 2, 2). Elements are
// written as they are read: a false return can leave the first ones changed in `out`, and the rest
// keep what the caller put there.
bool ReadVec3(const json& value, Vec3& out, bool uniform)
{
    if (uniform && value.is_number()) {
        out = Vec3(value.get<float>());
        return true;
    }
    if (!value.is_array() || value.size() != 3) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!value[i].is_number()) return false;
        out[static_cast<int>(i)] = value[i].get<float>();
    }
    return true;
}

json Vec3Json(Vec3 v) { return json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)}); }

// The part after the last dot is used just when looking it up leads back to this very type. Where
// the short name finds another type or none, the full name is returned, so the result still tells
// the types apart.
std::string ContentTypeName(const TypeInfo& type)
{
    std::string_view name = type.name;
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && TypeRegistry::Find(name.substr(dot + 1)) == &type)
        return std::string(name.substr(dot + 1));
    return std::string(name);
}

SceneOutline::SceneOutline(ContentLibrary& library) : m_library(library) {}

SceneOutline::~SceneOutline() = default;

// The outcome is remembered per path, failures included: a null pattern is stored with its
// message, so a bad path is not loaded again and later callers still get the reason in `problem`.
const SceneObject* SceneOutline::Pattern(const std::string& path, std::string* problem)
{
    if (auto it = m_patterns.find(path); it != m_patterns.end()) {
        if (!it->second && problem) *problem = m_patternProblems[path];
        return it->second;
    }
    const SceneObject* pattern = nullptr;
    auto asset = m_library.LoadAsset(path, &Blueprint::StaticType());
    if (!asset) {
        m_patternProblems[path] = asset.Message();
    } else {
        auto* blueprint = static_cast<Blueprint*>(asset.Value());
        // A pattern the blueprint already has is used as it is; a build of our own is made just
        // when there is none.
        pattern = blueprint->Pattern();
        if (!pattern) {
            auto built = m_library.BuildBlueprint(*blueprint);
            if (built) {
                World::Current().Retire(*built.Value());
                // The pointer is taken before the owner moves into m_ownPatterns. That list keeps
                // the object alive for the outline objects and components that point into it.
                pattern = built.Value().get();
                m_ownPatterns.push_back(std::move(built).Value());
            } else {
                m_patternProblems[path] = built.Message();
            }
        }
    }
    m_patterns[path] = pattern;
    if (!pattern && problem) *problem = m_patternProblems[path];
    return pattern;
}

// Replaces the whole tree, so OutlineObject pointers from before the call are dead after it. A
// root that is no object, or an "objects" that is no array, gives an empty outline, and list items
// that are not objects are passed over.
void SceneOutline::Build(const JsonDocument& document)
{
    m_roots.clear();
    JsonNode* objects = document.Root().IsObject() ? document.Root().Get("objects") : nullptr;
    if (!objects || !objects->IsArray()) return;
    for (std::size_t i = 0; i < objects->Size(); ++i)
        if (objects->At(i)->IsObject()) m_roots.push_back(BuildEntry(*objects->At(i), nullptr));
}

// Entries whose type is absent or unknown are skipped. The match uses IsA, so an entry that names
// a base type merges into a component of a derived type. Entries are appended in document order,
// which ValueOf relies on when it lets the last one win.
void SceneOutline::MergeComponents(OutlineObject& object, JsonNode* components)
{
    if (!components || !components->IsArray()) return;
    for (std::size_t i = 0; i < components->Size(); ++i) {
        JsonNode* entry = components->At(i);
        JsonNode* typeNode = entry->IsObject() ? entry->Get("type") : nullptr;
        const TypeInfo* type = typeNode ? TypeRegistry::Find(typeNode->StringValue()) : nullptr;
        if (!type) continue;
        // A copy's entry merges into the first component of the type the object has (the
        // blueprint's, or one an earlier entry added), as the loader does.
        auto existing = std::find_if(object.components.begin(), object.components.end(),
                                     [&](const OutlineComponent& c) { return c.type->IsA(*type); });
        if (existing != object.components.end())
            existing->entries.push_back(entry);
        else
            object.components.push_back(OutlineComponent{type, {entry}, nullptr});
    }
}

// An entry with a blueprint gets the pattern's components and children first and its own on top;
// any other entry is taken as written. Pattern children come before the entry's "children", and
// sibling indices count in that order: a "Lamp" added beside the pattern's "Lamp" is "Lamp[1]".
std::unique_ptr<OutlineObject> SceneOutline::BuildEntry(JsonNode& entry, OutlineObject* parent)
{
    auto object = std::make_unique<OutlineObject>();
    object->entry = &entry;
    object->parent = parent;
    if (JsonNode* name = entry.Get("name")) object->name = name->StringValue();
    JsonNode* blueprint = entry.Get("blueprint");
    if (blueprint && blueprint->IsString()) {
        object->copyEntry = &entry;
        object->blueprint = blueprint->StringValue();
        const SceneObject* pattern = Pattern(object->blueprint);
        object->pattern = pattern;
        // Without a written name the pattern's name is used, and when the pattern failed to load,
        // the file's stem: "props/Crate.json" gives "Crate". The copy thus still appears in the
        // tree.
        if (object->name.empty())
            object->name = pattern ? pattern->Name() : std::filesystem::path(object->blueprint).stem().string();
        // The pattern's components must be in the list before MergeComponents runs, or the copy's
        // entries would find nothing to merge into and be added as new components.
        if (pattern)
            for (std::size_t i = 0; i < pattern->ComponentCount(); ++i)
                object->components.push_back(
                    OutlineComponent{&pattern->ComponentAt(i)->GetType(), {}, pattern->ComponentAt(i)});
        MergeComponents(*object, entry.Get("components"));
        if (pattern)
            for (std::size_t i = 0; i < pattern->ChildCount(); ++i)
                object->children.push_back(
                    BuildInner(*pattern->Child(i), object.get(), entry, *pattern, pattern->Child(i)->Name()));
    } else {
        // No merging here: each entry of a known type is a component of its own, so two entries of
        // one type give two components.
        if (JsonNode* components = entry.Get("components"); components && components->IsArray())
            for (std::size_t i = 0; i < components->Size(); ++i) {
                JsonNode* c = components->At(i);
                JsonNode* typeNode = c->IsObject() ? c->Get("type") : nullptr;
                const TypeInfo* type = typeNode ? TypeRegistry::Find(typeNode->StringValue()) : nullptr;
                if (type) object->components.push_back(OutlineComponent{type, {c}, nullptr});
            }
    }
    if (JsonNode* children = entry.Get("children"); children && children->IsArray())
        for (std::size_t i = 0; i < children->Size(); ++i)
            if (children->At(i)->IsObject()) object->children.push_back(BuildEntry(*children->At(i), object.get()));
    return object;
}

// Builds an object that exists just inside a copy, with no entry of its own in the document.
// `innerPath` joins the names below the copy's root, such as "Arm/Hand", without sibling indices,
// and is what the copy's "overrides" name in "object".
std::unique_ptr<OutlineObject> SceneOutline::BuildInner(const SceneObject& pattern, OutlineObject* parent,
                                                        JsonNode& copyEntry, const SceneObject& copyPattern,
                                                        std::string innerPath)
{
    auto object = std::make_unique<OutlineObject>();
    object->parent = parent;
    object->name = pattern.Name();
    object->copyEntry = &copyEntry;
    object->innerPath = innerPath;
    object->pattern = &pattern;
    // Two children of the same name share one inner path, and FindPath leads to one object at
    // most. The other cannot be addressed by an override, so it is marked as not overridable.
    object->overridable = copyPattern.FindPath(innerPath) == &pattern;
    if (JsonNode* overrides = copyEntry.Get("overrides"); overrides && overrides->IsArray())
        for (std::size_t i = 0; i < overrides->Size(); ++i) {
            JsonNode* o = overrides->At(i);
            JsonNode* target = o->IsObject() ? o->Get("object") : nullptr;
            // The overridable test keeps an override off a twin with the same path. The first
            // override for the path is taken and later ones are ignored.
            if (object->overridable && target && target->StringValue() == innerPath) {
                object->overrideEntry = o;
                break;
            }
        }
    for (std::size_t i = 0; i < pattern.ComponentCount(); ++i)
        object->components.push_back(OutlineComponent{&pattern.ComponentAt(i)->GetType(), {}, pattern.ComponentAt(i)});
    if (object->overrideEntry) MergeComponents(*object, object->overrideEntry->Get("components"));
    for (std::size_t i = 0; i < pattern.ChildCount(); ++i) {
        const SceneObject& child = *pattern.Child(i);
        object->children.push_back(
            BuildInner(child, object.get(), copyEntry, copyPattern, innerPath + "/" + child.Name()));
    }
    return object;
}

// Gives a path that Find reads back. A segment's index is the number of earlier siblings with the
// same name, left out when 0: the third "Lamp" in "Room" is "Room/Lamp[2]".
std::string SceneOutline::PathOf(const OutlineObject& object) const
{
    std::vector<const OutlineObject*> chain;
    for (const OutlineObject* o = &object; o; o = o->parent) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const OutlineObject* o = *it;
        std::size_t index = 0;
        // Stops at the object itself, so just the siblings before it are counted.
        for (const auto& sibling : SiblingsOf(*o, m_roots)) {
            if (sibling.get() == o) break;
            if (sibling->name == o->name) ++index;
        }
        if (!path.empty()) path += '/';
        path += o->name;
        if (index > 0) path += fmt::format("[{}]", index);
    }
    return path;
}

// Walks one segment at a time, and each segment may carry a sibling index, unlike in Resolve. On
// failure `problem` names the path up to the segment that was not found: "Room/Lamp[5]/Bulb" with
// too few lamps reports "Room/Lamp[5]".
OutlineObject* SceneOutline::Find(std::string_view path, std::string* problem) const
{
    const std::vector<std::unique_ptr<OutlineObject>>* list = &m_roots;
    OutlineObject* found = nullptr;
    std::string_view rest = path;
    std::string walked;
    while (true) {
        std::size_t slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        std::string name;
        std::size_t index = 0;
        // A name that is itself written "X[1]" is found as it stands.
        if (NamedChild(*list, segment))
            name = std::string(segment);
        else
            SplitSegment(segment, name, index);
        found = nullptr;
        // Counts just the objects whose name matches, because the name is tested before `seen` is
        // raised. Index 2 therefore picks the third of that name, whatever stands between them.
        std::size_t seen = 0;
        for (const auto& o : *list)
            if (o->name == name && seen++ == index) {
                found = o.get();
                break;
            }
        // Extended before the check below, so the message includes the failing segment.
        walked += (walked.empty() ? "" : "/") + std::string(segment);
        if (!found) {
            if (problem) *problem = fmt::format("no object \"{}\" in the scene", walked);
            return nullptr;
        }
        if (slash == std::string_view::npos) return found;
        rest = rest.substr(slash + 1);
        list = &found->children;
    }
}

// ForEach has no early stop, so the `!found` test is what keeps the first match; the rest of the
// tree is still visited.
OutlineObject* SceneOutline::Find(const ObjectKey& key) const
{
    OutlineObject* found = nullptr;
    ForEach([&](OutlineObject& o) {
        if (!found && o.Key() == key) found = &o;
    });
    return found;
}

// Brackets are not parsed here: "Lamp[1]" is looked up as a name. When the rest of the path fails
// under one root, the next root of that name is tried, but there is no such retry further down. If
// just the second of two "Arm" children has a "Hand", "Body/Arm/Hand" is not found under that
// "Body".
OutlineObject* SceneOutline::Resolve(std::string_view path) const
{
    // As the loader reads references: the first root of the name that has the rest of the path,
    // and below it the first child of each name.
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const auto& root : m_roots) {
        if (root->name != first) continue;
        if (slash == std::string_view::npos) return root.get();
        OutlineObject* o = root.get();
        std::string_view rest = path.substr(slash + 1);
        // An empty rest ends the walk, so a trailing slash gives the same object as the path
        // without it.
        while (o && !rest.empty()) {
            std::size_t s = rest.find('/');
            o = NamedChild(o->children, rest.substr(0, s));
            rest = s == std::string_view::npos ? std::string_view{} : rest.substr(s + 1);
        }
        if (o) return o;
    }
    return nullptr;
}

// Visits a parent before its children and siblings in list order; pushing in reverse makes the
// stack pop them that way. Children are read after the visit, so ones the visitor adds to the
// object are visited too. The visitor must not destroy objects still waiting on the stack.
void SceneOutline::ForEach(const std::function<void(OutlineObject&)>& visit) const
{
    std::vector<OutlineObject*> pending;
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it) pending.push_back(it->get());
    while (!pending.empty()) {
        OutlineObject* o = pending.back();
        pending.pop_back();
        visit(*o);
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) pending.push_back(it->get());
    }
}

// The index counts components that are of `type` or derive from it, not positions in the whole
// list. Null when there are fewer matches.
OutlineComponent* SceneOutline::FindComponent(OutlineObject& object, const TypeInfo& type, std::size_t index) const
{
    std::size_t seen = 0;
    for (OutlineComponent& c : object.components)
        if (c.type->IsA(type) && seen++ == index) return &c;
    return nullptr;
}

// Encodes the fields of a freshly created component once per type. A type that cannot be created
// or is no component gets an empty object, which is cached as well, and ValueOf then yields null
// for its fields.
const json& SceneOutline::Defaults(const TypeInfo& type) const
{
    auto it = m_defaults.find(&type);
    if (it != m_defaults.end()) return it->second;
    json values = json::object();
    if (type.create && type.category == TypeCategory::Component) {
        // A detached object: no hook runs on it.
        auto holder = SceneObject::CreateDetached("Defaults");
        Component* c = holder->AddComponent(type);
        values = EncodeObjectFields(*c);
    }
    return m_defaults.emplace(&type, std::move(values)).first->second;
}

// Encoded on first use and kept by the component's address, so a later change to the pattern's
// component does not show here.
const json& SceneOutline::PatternValues(const Component& component) const
{
    auto it = m_patternValues.find(&component);
    if (it != m_patternValues.end()) return it->second;
    return m_patternValues.emplace(&component, EncodeObjectFields(component)).first->second;
}

// Entries are read from the back, so the last one that writes the field wins: with speed 2 and
// then speed 5 the result is 5. If none writes it, the pattern's component supplies the value, or
// the type's defaults for a component without a pattern. A field found nowhere gives null.
json SceneOutline::ValueOf(const OutlineComponent& component, const FieldInfo& field) const
{
    for (auto it = component.entries.rbegin(); it != component.entries.rend(); ++it)
        if (JsonNode* v = (*it)->Get(field.name)) return v->ToJson();
    const json& values = component.pattern ? PatternValues(*component.pattern) : Defaults(*component.type);
    auto v = values.find(std::string(field.name));
    return v == values.end() ? json() : *v;
}

// The name comes from the outline, where BuildEntry has already settled its fallbacks. Other keys
// come from the value entry as written, then from the pattern, then from the fixed defaults:
// position and rotation 0, scale 1, active, layer 0. An unknown key that is not written gives
// null.
json SceneOutline::ObjectValue(const OutlineObject& object, std::string_view key) const
{
    if (key == "name") return object.name;
    if (const JsonNode* entry = object.ValueEntry())
        if (const JsonNode* v = entry->Get(key)) return v->ToJson();
    const SceneObject* p = object.pattern;
    if (key == "position") return Vec3Json(p ? p->LocalPosition() : Vec3(0.0f));
    if (key == "rotation") return Vec3Json(p ? p->LocalEulerAngles() : Vec3(0.0f));
    if (key == "scale") return Vec3Json(p ? p->LocalScale() : Vec3(1.0f));
    if (key == "active") return p ? p->IsActiveSelf() : true;
    if (key == "layer") return p ? p->Layer() : 0;
    return nullptr;
}

Vec3 SceneOutline::LocalPosition(const OutlineObject& object) const
{
    // The preset stands for whatever ReadVec3 does not write, as when the value is no array of
    // three.
    Vec3 v(0.0f);
    ReadVec3(ObjectValue(object, "position"), v);
    return v;
}

Vec3 SceneOutline::LocalEuler(const OutlineObject& object) const
{
    Vec3 v(0.0f);
    ReadVec3(ObjectValue(object, "rotation"), v);
    return v;
}

// ObjectValue hands back a written scale unchanged, so it may be a single number; `uniform` is
// passed here for that reason, while position and rotation need three.
Vec3 SceneOutline::LocalScale(const OutlineObject& object) const
{
    Vec3 v(1.0f);
    ReadVec3(ObjectValue(object, "scale"), v, true);
    return v;
}

// Walks one entry's JSON along the field descriptions of the type the entry itself names. When the
// entry was merged into a component of a derived type, the named base type still decides which
// keys are known; keys without a field are passed over.
void SceneOutline::Collect(OutlineObject& object, JsonNode& componentEntry, std::vector<ReferenceSite>& out) const
{
    JsonNode* typeNode = componentEntry.Get("type");
    const TypeInfo* type = typeNode ? TypeRegistry::Find(typeNode->StringValue()) : nullptr;
    if (!type) return;
    // One walker serves one top-level field: `field` keeps that key for sites found deep inside
    // its arrays, structs and listeners.
    struct Walker {
        const SceneOutline& outline;
        std::vector<ReferenceSite>& out;
        OutlineObject& owner;
        JsonNode& entry;
        std::string field;

        // `container` and `index` locate the reference itself, while `removeFrom` and
        // `removeIndex` locate the list element that holds it, or null outside a list. For a
        // listener these differ: the reference is a slot of the listener, the element is the
        // listener in the event's array.
        void Add(JsonNode& container, std::size_t index, JsonNode* removeFrom, std::size_t removeIndex,
                 const TypeInfo* wants)
        {
            std::string path = ReferencePath(*container.At(index));
            if (path.empty()) return;
            out.push_back(ReferenceSite{&container, index, std::move(path), removeFrom, removeIndex, wants, &owner,
                                        &entry, field});
        }
        void Value(const FieldType& type, JsonNode& container, std::size_t index, bool inList)
        {
            JsonNode& node = *container.At(index);
            switch (type.kind) {
            case FieldKind::Reference:
                // References to assets are left out, so the sites are those that point at things
                // in the scene.
                if (type.type->category != TypeCategory::Asset)
                    Add(container, index, inList ? &container : nullptr, index, type.type);
                break;
            case FieldKind::Array:
                if (node.IsArray())
                    for (std::size_t i = 0; i < node.Size(); ++i) Value(*type.element, node, i, true);
                break;
            case FieldKind::Struct:
                // Members are passed with `inList` false, so a reference in a struct has no list
                // element to name, even when the struct itself sits in an array.
                if (node.IsObject())
                    for (std::size_t i = 0; i < node.Size(); ++i)
                        if (const FieldInfo* f = type.type->FindField(node.SlotAt(i).key))
                            Value(*f->type, node, i, false);
                break;
            case FieldKind::Event:
                if (!node.IsArray()) break;
                for (std::size_t i = 0; i < node.Size(); ++i) {
                    JsonNode& listener = *node.At(i);
                    if (!listener.IsObject()) continue;
                    JsonNode* component = listener.Get("component");
                    // Add needs the slot's position, not its node, hence Find; a negative result
                    // means the key is absent. The wanted type is the listener's component type,
                    // or null when it names none.
                    long target = listener.Find("object");
                    if (target >= 0)
                        Add(listener, static_cast<std::size_t>(target), &node, i,
                            component ? TypeRegistry::Find(component->StringValue()) : nullptr);
                    // An object argument of the operation is a reference too.
                    JsonNode* operation = listener.Get("operation");
                    long arg = listener.Find("arg");
                    if (component && operation && arg >= 0) {
                        const TypeInfo* t = TypeRegistry::Find(component->StringValue());
                        const OperationInfo* op = t ? t->FindOperation(operation->StringValue()) : nullptr;
                        // The operation must declare an object argument, because ReferencePath
                        // accepts any string and a plain text argument would otherwise be taken
                        // for a path.
                        if (op && op->arg == ArgKind::Object)
                            Add(listener, static_cast<std::size_t>(arg), &node, i, op->argType.Get());
                    }
                }
                break;
            default: break;
            }
        }
    };
    for (std::size_t i = 0; i < componentEntry.Size(); ++i) {
        const std::string& key = componentEntry.SlotAt(i).key;
        if (key == "type" || key == "enabled") continue;
        const FieldInfo* f = type->FindField(key);
        if (!f) continue;
        Walker walker{*this, out, object, componentEntry, key};
        walker.Value(*f->type, componentEntry, i, false);
    }
}

// Covers what the document writes, overrides included; references held just by a blueprint's
// pattern have no entry and are not listed. Sites store slot positions, so removing an element
// shifts those after it: once element 1 of a list is gone, a site at index 2 no longer meets its
// reference.
std::vector<ReferenceSite> SceneOutline::References() const
{
    std::vector<ReferenceSite> out;
    ForEach([&](OutlineObject& o) {
        // Keeps an entry from being collected twice for one object, however many of its components
        // list it.
        std::vector<JsonNode*> seen;
        for (const OutlineComponent& c : o.components)
            for (JsonNode* entry : c.entries)
                if (std::find(seen.begin(), seen.end(), entry) == seen.end()) {
                    seen.push_back(entry);
                    Collect(o, *entry, out);
                }
    });
    return out;
}

} // namespace spy::edit
