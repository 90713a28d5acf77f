/*
 * Turns parsed JSON nodes into detached scene objects, and JSON values into typed fields reached
 * through type-erased pointers. BuildNode makes one object, or copies a blueprint, then applies
 * its transform, components and overrides and recurses into its children; DecodeFields and
 * DecodeValue call each other to fill nested data. References to scene objects and event listeners
 * are queued while decoding, because their targets may not be built yet, and Resolve binds them
 * once the roots exist. Failures carry a Site saying where in the content they arose. When the
 * library has an m_unresolved list, missing names are gathered there and the work goes on.
 */
#include "engine/content/detail/ContentBuilder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "engine/content/Blueprint.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/OperationCall.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace spy {

using detail::JsonKind;
using detail::ReadFloat;
using detail::ReadVector;
using detail::Site;
using nlohmann::json;

// Writes one JSON value into the field at `field`, which must really be of the C++ type that
// `type.kind` stands for, as the casts are unchecked. `sceneScope` says whether the value belongs
// to a scene object's component; without it, scene references and non-empty listener lists are
// refused. On failure, whatever was written before the error stays written.
Result<void> ContentBuilder::DecodeValue(const FieldType& type, void* field, const json& value, const Site& site,
                                         bool sceneScope)
{
    switch (type.kind) {
    case FieldKind::Bool:
        if (!value.is_boolean()) return site.Fail("expected a boolean, got " + JsonKind(value));
        *static_cast<bool*>(field) = value.get<bool>();
        return {};
    case FieldKind::Int: {
        // A number written with a fraction or exponent, such as 3.0, is stored as a float by the
        // parser and is refused here.
        if (!value.is_number_integer()) return site.Fail("expected an integer, got " + JsonKind(value));
        // The parser keeps non-negative integers as unsigned, so these are compared as uint64
        // first. Read as int64, 18446744073709551615 would become -1 and pass the range test.
        if (value.is_number_unsigned() ? value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                       : (value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                          value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
            return site.Fail("integer out of the 32-bit range");
        *static_cast<std::int32_t*>(field) = static_cast<std::int32_t>(value.get<std::int64_t>());
        return {};
    }
    case FieldKind::Float: {
        auto f = ReadFloat(value, site);
        if (!f) return f.GetError();
        *static_cast<float*>(field) = f.Value();
        return {};
    }
    case FieldKind::String:
        if (!value.is_string()) return site.Fail("expected a string, got " + JsonKind(value));
        *static_cast<std::string*>(field) = value.get<std::string>();
        return {};
    case FieldKind::Vec2: {
        auto v = ReadVector<2>(value, site);
        if (!v) return v.GetError();
        *static_cast<Vec2*>(field) = v.Value();
        return {};
    }
    case FieldKind::Vec3: {
        auto v = ReadVector<3>(value, site);
        if (!v) return v.GetError();
        *static_cast<Vec3*>(field) = v.Value();
        return {};
    }
    case FieldKind::Vec4: {
        auto v = ReadVector<4>(value, site);
        if (!v) return v.GetError();
        *static_cast<Vec4*>(field) = v.Value();
        return {};
    }
    case FieldKind::Quat: {
        auto v = ReadVector<3>(value, site);
        // Replaces ReadVector's own message, since the author has to know that a rotation is
        // written as three angles and not as four quaternion components.
        if (!v) return site.Fail("expected Euler angles [x, y, z] in degrees");
        *static_cast<Quat*>(field) = EulerToQuat(v.Value());
        return {};
    }
    case FieldKind::Enum: {
        // -1 marks "no match yet". The enum is set by its position in enumNames, so with three
        // names both the third name and the number 2 give index 2, while 3 and -1 are refused.
        int index = -1;
        if (value.is_string()) {
            auto name = value.get<std::string>();
            for (std::size_t i = 0; i < type.enumNames.size(); ++i)
                if (type.enumNames[i] == name) index = static_cast<int>(i);
            if (index < 0) return site.Fail(fmt::format("unknown value \"{}\"", name));
        } else if (value.is_number_integer()) {
            auto i = value.get<std::int64_t>();
            if (i < 0 || i >= static_cast<std::int64_t>(type.enumNames.size()))
                return site.Fail(fmt::format("value {} out of range", i));
            index = static_cast<int>(i);
        } else {
            return site.Fail("expected a name, got " + JsonKind(value));
        }
        type.setEnum(field, index);
        return {};
    }
    case FieldKind::Reference: {
        // An explicit null clears the reference, whereas leaving the key out keeps whatever the
        // field already holds.
        if (value.is_null()) {
            type.setReference(field, nullptr);
            return {};
        }
        std::string path;
        // Accepts "path", {"ref": "path"} or {"asset": "path"}. The wrapper key does not choose
        // the lookup: the field's declared type alone decides between an asset and a scene object.
        // An object with a second key is refused.
        if (value.is_string())
            path = value.get<std::string>();
        else if (value.is_object() && value.size() == 1 && value.contains("ref") && value["ref"].is_string())
            path = value["ref"].get<std::string>();
        else if (value.is_object() && value.size() == 1 && value.contains("asset") && value["asset"].is_string())
            path = value["asset"].get<std::string>();
        else
            return site.Fail("expected a path, got " + JsonKind(value));
        if (type.type->category == TypeCategory::Asset) {
            // Only a missing asset is collected, and its field is set to null. An asset that
            // exists but fails to load still ends the decode with an error, even in collecting
            // mode.
            if (m_library.m_unresolved && m_library.IsMissing(path)) {
                m_library.m_unresolved->push_back(site.Fail(fmt::format("no asset \"{}\"", path)));
                type.setReference(field, nullptr);
                return {};
            }
            auto asset = m_library.LoadAsset(path, type.type);
            if (!asset) return site.Fail(asset.Message());
            type.setReference(field, asset.Value());
            return {};
        }
        if (!sceneScope) return site.Fail(fmt::format("an asset cannot refer to the scene object \"{}\"", path));
        // Keeps the raw field address until Resolve, so the owning component, and an array the
        // field lies in, must not move or be resized before then.
        m_fixups.push_back(Fixup{&type, field, std::move(path), site});
        return {};
    }
    case FieldKind::Array: {
        if (!value.is_array()) return site.Fail("expected an array, got " + JsonKind(value));
        // The array takes its full size before any element is decoded. Growing it per element
        // could move earlier elements whose addresses are already queued in m_fixups or
        // m_listeners.
        type.arrayResize(field, value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            Site at = site;
            // Extends the field path for errors: the third element of "items" is reported as
            // "items[2]", and a key inside it as "items[2].name".
            at.field += fmt::format("[{}]", i);
            auto r = DecodeValue(*type.element, type.arrayElement(field, i), value[i], at, sceneScope);
            if (!r) return r;
        }
        return {};
    }
    case FieldKind::Struct: {
        if (!value.is_object()) return site.Fail("expected an object, got " + JsonKind(value));
        // The struct's own address becomes the owner for its fields. No keys are reserved, so each
        // key in the object must name a field.
        return DecodeFields(*type.type, field, value, site, {}, sceneScope);
    }
    case FieldKind::Event: {
        if (!value.is_array()) return site.Fail("expected an array of listeners, got " + JsonKind(value));
        // An empty list is accepted in an asset, as it binds nothing.
        if (!sceneScope && !value.empty()) return site.Fail("an asset cannot bind listeners");
        for (std::size_t i = 0; i < value.size(); ++i) {
            Site at = site;
            at.field += fmt::format("[{}]", i);
            if (!value[i].is_object()) return at.Fail("expected a listener object");
            // Only the listener's outer shape is checked here. Its target, operation and argument
            // are checked in Resolve, where the objects it names can be found.
            m_listeners.push_back(ListenerFixup{type.event, field, value[i], at});
        }
        return {};
    }
    case FieldKind::Custom: {
        // The custom decoder reports failure as text; an empty string means the value was
        // accepted.
        std::string problem = type.custom->decode(value, field);
        if (!problem.empty()) return site.Fail(problem);
        return {};
    }
    }
    // Every case above returns, so this is reached only by a kind that has no case, for example
    // one newly added to FieldKind.
    return site.Fail("unsupported field kind");
}

// Sets the fields of `owner` that `values` names and leaves the others as they are, which is what
// lets an override change a single field of a blueprint copy. The json object iterates in key
// order, not file order, so with several mistakes the alphabetically first key is the one
// reported.
Result<void> ContentBuilder::DecodeFields(const TypeInfo& type, void* owner, const json& values, Site site,
                                          std::initializer_list<std::string_view> reserved, bool sceneScope)
{
    if (!values.is_object()) return site.Fail("expected an object, got " + JsonKind(values));
    std::string prefix = site.field.empty() ? "" : site.field + ".";
    for (auto it = values.begin(); it != values.end(); ++it) {
        const std::string& key = it.key();
        // Reserved keys belong to the caller (AddComponents reads "type" and "enabled" itself).
        // They are skipped before the field lookup, so a field with such a name cannot be set from
        // content.
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        Site at = site;
        at.field = prefix + key;
        const FieldInfo* f = type.FindField(key);
        if (!f) return at.Fail(fmt::format("{} has no field \"{}\"", type.name, key));
        // Run-time state is refused with its own message, so the author learns that the name is
        // right but the value is not theirs to set.
        if (f->state)
            return at.Fail(fmt::format("\"{}\" is run-time state of {}, not a scene-configured value", key, type.name));
        auto r = DecodeValue(*f->type, f->address(owner), it.value(), at, sceneScope);
        if (!r) return r;
    }
    return {};
}

// Shared by BuildNode and ApplyOverrides. Absent keys leave the object's present value alone, so a
// blueprint copy keeps its own placement unless the node says otherwise. Values are applied as
// they are read, so an error in "scale" leaves a new position in place.
Result<void> ContentBuilder::ApplyTransform(SceneObject& object, const json& node, const Site& site)
{
    if (auto it = node.find("active"); it != node.end()) {
        if (!it->is_boolean()) return site.Fail("\"active\" must be a boolean");
        object.SetActive(it->get<bool>());
    }
    if (auto it = node.find("layer"); it != node.end()) {
        if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 31)
            return site.Fail("\"layer\" must be an integer from 0 to 31");
        object.SetLayer(it->get<int>());
    }
    Site at = site;
    if (auto it = node.find("position"); it != node.end()) {
        at.field = "position";
        auto v = ReadVector<3>(*it, at);
        if (!v) return v.GetError();
        object.SetLocalPosition(v.Value());
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        at.field = "rotation";
        auto v = ReadVector<3>(*it, at);
        if (!v) return at.Fail("expected Euler angles [x, y, z] in degrees");
        object.SetLocalEulerAngles(v.Value());
    }
    if (auto it = node.find("scale"); it != node.end()) {
        at.field = "scale";
        // A bare number stands for a uniform scale, so 2 means the same as [2, 2, 2].
        if (it->is_number()) {
            auto f = ReadFloat(*it, at);
            if (!f) return f.GetError();
            object.SetLocalScale(Vec3(f.Value()));
        } else {
            auto v = ReadVector<3>(*it, at);
            if (!v) return v.GetError();
            object.SetLocalScale(v.Value());
        }
    }
    return {};
}

// Adds the listed components and fills their fields. With `mergeExisting`, an entry changes a
// component of its type that the object already has and adds one only if there is none, so two
// entries of one type both land on the same component. Without it, each entry adds a new one.
Result<void> ContentBuilder::AddComponents(SceneObject& object, const json& list, const Site& site, bool mergeExisting)
{
    if (!list.is_array()) return site.Fail("\"components\" must be an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        Site at = site;
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            return at.Fail(fmt::format("component {} needs a \"type\"", i));
        std::string typeName = entry["type"].get<std::string>();
        at.component = typeName;
        // The type must be registered, be a component and have a create function; the three
        // failures share one message.
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || type->category != TypeCategory::Component || !type->create)
            return at.Fail(fmt::format("unknown component type \"{}\"", typeName));
        Component* c = mergeExisting ? object.GetComponent(*type) : nullptr;
        if (!c) c = object.AddComponent(*type);
        if (auto e = entry.find("enabled"); e != entry.end()) {
            if (!e->is_boolean()) {
                at.field = "enabled";
                return at.Fail("expected a boolean, got " + JsonKind(*e));
            }
            c->SetEnabled(e->get<bool>());
        }
        // DecodeFields takes a void*, which forgets the static type, so the cast settles that the
        // address passed is that of the Object base. Components are in scene scope, so they may
        // hold scene references and listeners.
        auto r = DecodeFields(*type, static_cast<Object*>(c), entry, at, {"type", "enabled"}, true);
        if (!r) return r;
    }
    return {};
}

// Counts one object against the load's limit. The total lives in the library and not in this
// builder, so it carries on across builders that use the same library. With a limit of 100, the
// 100th object passes and the 101st fails.
Result<void> ContentBuilder::CountObject(const Site& site)
{
    if (++m_library.m_objectsThisLoad > m_library.m_objectLimit)
        return site.Fail(
            fmt::format("more than {} objects in one load (blueprint copies included)", m_library.m_objectLimit));
    return {};
}

// Builds the object for one node together with its subtree, detached and owned by the caller. On
// an error the part built so far is destroyed while m_fixups and m_listeners may still hold
// addresses inside it, so Resolve must not be run on this builder afterwards.
Result<std::unique_ptr<SceneObject>> ContentBuilder::BuildNode(const json& node, const std::string& parentPath)
{
    // The name is not known yet, so errors up to the naming below show "?" under the parent's
    // path, as in "Car/?".
    Site site{m_file, parentPath.empty() ? "" : parentPath + "/?", "", ""};
    // Children and blueprint copies nest; the bound keeps the recursion below the stack's size.
    ContentLibrary::NestingScope nesting(m_library);
    if (m_library.m_nesting > ContentLibrary::kMaxNesting)
        return site.Fail(fmt::format("objects nested deeper than {} levels (blueprint copies included)",
                                     ContentLibrary::kMaxNesting));
    if (!node.is_object()) return site.Fail("an object entry must be a JSON object");
    static const std::set<std::string> kKeys{"name",  "active",     "layer",    "position",  "rotation",
                                             "scale", "components", "children", "blueprint", "overrides"};
    std::string name;
    if (auto it = node.find("name"); it != node.end()) {
        if (!it->is_string()) return site.Fail("\"name\" must be a string");
        name = it->get<std::string>();
    }
    std::unique_ptr<SceneObject> object;
    // Three ways to get the object: an empty placeholder for a missing blueprint while collecting,
    // a copy of a blueprint, or a new object, which must have a name. A "blueprint" that is not a
    // string falls to the second branch and is refused there.
    const auto bp = node.find("blueprint");
    if (bp != node.end() && bp->is_string() && m_library.m_unresolved && m_library.IsMissing(bp->get<std::string>())) {
        // The copy stands in as an empty object, so the rest of the file is still checked.
        if (name.empty()) name = std::filesystem::path(bp->get<std::string>()).stem().string();
        Site at = site;
        at.object = parentPath.empty() ? name : parentPath + "/" + name;
        at.field = "blueprint";
        m_library.m_unresolved->push_back(at.Fail(fmt::format("no blueprint \"{}\"", bp->get<std::string>())));
        object = SceneObject::CreateDetached(name);
    } else if (bp != node.end()) {
        if (!bp->is_string()) return site.Fail("\"blueprint\" must be a content path");
        auto asset = m_library.LoadAsset(bp->get<std::string>(), &Blueprint::StaticType());
        if (!asset) return site.Fail(asset.Message());
        // The blueprint's size is added to the running total before copying, so a copy that is too
        // large is refused before its objects are made.
        const std::size_t copy = static_cast<Blueprint*>(asset.Value())->ObjectCount();
        if (m_library.m_objectsThisLoad + copy > ContentLibrary::kMaxObjectsPerLoad)
            return site.Fail(fmt::format("more than {} objects in one load (blueprint copies included)",
                                         ContentLibrary::kMaxObjectsPerLoad));
        auto built = m_library.BuildBlueprint(*static_cast<Blueprint*>(asset.Value()));
        // This error passes through unchanged, without this node's site.
        if (!built) return built.GetError();
        object = std::move(built).Value();
        // A name on the node renames the copy; without one it keeps the name the blueprint gave
        // it.
        if (!name.empty()) object->SetName(name);
    } else {
        if (name.empty()) return site.Fail("an object needs a \"name\"");
        object = SceneObject::CreateDetached(name);
    }
    // Taken from the object and not from the node, because a copy may have brought its own name.
    // Later errors and the children's paths build on it, as in "Car/Wheel".
    std::string path = parentPath.empty() ? object->Name() : parentPath + "/" + object->Name();
    site.object = path;
    if (auto counted = CountObject(site); !counted) return counted.GetError();
    // Done before anything is applied, so a misspelt key is reported and not silently ignored.
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!kKeys.count(it.key())) return site.Fail(fmt::format("unknown key \"{}\"", it.key()));

    auto r = ApplyTransform(*object, node, site);
    if (!r) return r.GetError();
    if (auto it = node.find("components"); it != node.end()) {
        // On a blueprint copy, entries merge into the components it came with; on a new object
        // each entry adds one.
        r = AddComponents(*object, *it, site, node.contains("blueprint"));
        if (!r) return r.GetError();
    }
    // Applied before "children" are adopted, so an override's path is looked up in the copy alone
    // and cannot hit a child that this node adds.
    if (auto it = node.find("overrides"); it != node.end()) {
        if (!node.contains("blueprint")) return site.Fail("\"overrides\" belong to a blueprint copy");
        r = ApplyOverrides(*object, *it, site);
        if (!r) return r.GetError();
    }
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) return site.Fail("\"children\" must be an array");
        for (const json& child : *it) {
            auto c = BuildNode(child, path);
            if (!c) return c.GetError();
            object->AdoptChild(std::move(c).Value());
        }
    }
    return object;
}

// Changes objects inside a blueprint copy, in list order, so when two entries set the same value
// of one object the later one wins. "name" and "children" are not among the accepted keys: an
// override can neither rename an object nor add one below it.
Result<void> ContentBuilder::ApplyOverrides(SceneObject& copy, const json& list, const Site& site)
{
    if (!list.is_array()) return site.Fail("\"overrides\" must be an array");
    static const std::set<std::string> kKeys{"object",   "active", "layer",     "position",
                                             "rotation", "scale",  "components"};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        Site at = site;
        at.field = fmt::format("overrides[{}]", i);
        if (!entry.is_object() || !entry.contains("object") || !entry["object"].is_string())
            return at.Fail("an override names the \"object\" it changes, by its path inside the copy");
        const std::string inner = entry["object"].get<std::string>();
        SceneObject* target = copy.FindPath(inner);
        if (!target) return at.Fail(fmt::format("no object \"{}\" in the copy", inner));
        // From here errors name the inner object: "Body/Door" in the copy "Car" is shown as
        // "Car/Body/Door". The "overrides[i]" field is cleared, since it only helps while the
        // target is unknown.
        at.object = site.object + "/" + inner;
        at.field.clear();
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (!kKeys.count(it.key())) return at.Fail(fmt::format("unknown key \"{}\" in an override", it.key()));
        auto r = ApplyTransform(*target, entry, at);
        if (!r) return r;
        if (auto it = entry.find("components"); it != entry.end()) {
            // Always merges, so an entry for a component the target already has edits it and does
            // not add a second.
            r = AddComponents(*target, *it, at, true);
            if (!r) return r;
        }
    }
    return {};
}

// Finds an object by a path whose first segment names a root: for "Car/Body/Door" it picks root
// "Car" and asks it for "Body/Door". Returns nullptr if nothing matches.
SceneObject* ContentBuilder::FindInScope(const std::vector<SceneObject*>& roots, std::string_view path) const
{
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (SceneObject* root : roots) {
        // Root names may repeat. If the first "Car" lacks the rest of the path, the next "Car" is
        // tried, but a path of one segment takes the first match.
        if (root->Name() != first) continue;
        if (slash == std::string_view::npos) return root;
        if (SceneObject* o = root->FindPath(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

// Binds the queued references and listeners; call it once the nodes are built and `roots` holds
// the top objects. Without an m_unresolved list it stops at the first failure, leaving earlier
// bindings made and the queues uncleared.
Result<void> ContentBuilder::Resolve(const std::vector<SceneObject*>& roots)
{
    for (Fixup& f : m_fixups) {
        SceneObject* target = FindInScope(roots, f.path);
        const TypeInfo& want = *f.type->type;
        // A field that wants a SceneObject takes the object itself; for another type, the path
        // names the object and the component of that type is looked up on it.
        Component* c = target && want.category != TypeCategory::SceneObject ? target->GetComponent(want) : nullptr;
        if (!target || (want.category != TypeCategory::SceneObject && !c)) {
            Error e = f.site.Fail(target ? fmt::format("object \"{}\" has no {}", f.path, want.name)
                                         : fmt::format("no object \"{}\" in this file", f.path));
            if (!m_library.m_unresolved) return e;
            // The failure is recorded and the field keeps its earlier value, unlike a missing
            // asset in DecodeValue, which sets null.
            m_library.m_unresolved->push_back(std::move(e));
            continue;
        }
        if (want.category == TypeCategory::SceneObject)
            f.type->setReference(f.field, target);
        else
            f.type->setReference(f.field, c);
    }
    for (ListenerFixup& l : m_listeners) {
        // The scope leaves assetTargets and twoArguments at false, so a scene listener targets a
        // component or a live single instance and passes at most one argument. eventArg tells the
        // resolver what the event supplies when the listener gives no "arg".
        CallScope scope;
        scope.noun = "listener";
        scope.findObject = [&](std::string_view path) { return FindInScope(roots, path); };
        scope.library = &m_library;
        scope.eventArg = l.ops->eventArg;
        scope.instanceTargets = true;
        auto call = ResolveOperationCall(l.listener, scope);
        // While collecting, a listener that fails to resolve is recorded and left unbound,
        // whatever the reason.
        if (!call && m_library.m_unresolved) {
            m_library.m_unresolved->push_back(l.site.Fail(call.Message()));
            continue;
        }
        if (!call) return l.site.Fail(call.Message());
        // An instance listener stores the type, because the live instance is looked up when the
        // call runs. The other kind is bound by the target's Id, not by its pointer.
        if (call.Value().instanceType)
            l.ops->addInstance(l.event, call.Value().instanceType, call.Value().operation, std::move(call.Value().arg));
        else
            l.ops->addBound(l.event, call.Value().target->Id(), call.Value().operation, std::move(call.Value().arg));
    }
    // The queued addresses have served their purpose; clearing them keeps a second Resolve from
    // binding the same listeners twice.
    m_fixups.clear();
    m_listeners.clear();
    return {};
}

} // namespace spy
