/*
 * Turns the JSON form of an operation call into an OperationCall whose Invoke can run it later; no
 * operation is run here. ResolveOperationCall checks the keys, picks the receiver form (instance,
 * asset or object with component), finds the receiver's type, looks the operation up on that type
 * and only then decodes arguments, since the operation decides which kinds it takes. Names are
 * looked up through the CallScope and the TypeRegistry. The first failure ends the work with an
 * error, so a caller gets a complete call or none.
 */
#include "engine/content/OperationCall.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace spy {

using nlohmann::json;

namespace {

// What `path` means depends on op.argType: a content path for an asset type, an object whose
// component is wanted for a component type, and otherwise, also when argType is null, the scene
// object itself.
Result<Object*> ResolveObjectArg(const OperationInfo& op, const std::string& path, const CallScope& scope)
{
    if (op.argType && op.argType->category == TypeCategory::Asset) {
        if (!scope.library) return MakeError(fmt::format("no content to load the asset \"{}\" from", path));
        auto asset = scope.library->LoadAsset(path, op.argType);
        if (!asset) return asset.GetError();
        return static_cast<Object*>(asset.Value());
    }
    // An empty findObject counts as "not found"; calling an empty std::function would throw.
    SceneObject* o = scope.findObject ? scope.findObject(path) : nullptr;
    if (!o) return MakeError(fmt::format("no object \"{}\"", path));
    if (op.argType && op.argType->category == TypeCategory::Component) {
        Component* c = o->GetComponent(*op.argType);
        if (!c) return MakeError(fmt::format("object \"{}\" has no {}", path, op.argType->name));
        return static_cast<Object*>(c);
    }
    return static_cast<Object*>(o);
}

/// An argument of the given kind for `op` (its first, or the second of an operation of two).
Result<OpArg> DecodeArg(const OperationInfo& op, ArgKind kind, const json& value, const CallScope& scope)
{
    switch (kind) {
    case ArgKind::None:
        // An explicit "arg": null is accepted for an operation without an argument; any other
        // value is refused.
        if (!value.is_null()) return MakeError(fmt::format("operation \"{}\" takes no argument", op.name));
        return OpArg{};
    case ArgKind::Bool:
        if (!value.is_boolean()) return MakeError(fmt::format("operation \"{}\" takes a boolean", op.name));
        return OpArg{value.get<bool>()};
    case ArgKind::Int:
        // The unsigned test has to come before the signed reads: 18446744073709551615 read as
        // int64 would wrap to -1 and pass the range check. A number written as 3.0 is stored as a
        // float and refused here, even though its value is whole.
        if (!value.is_number_integer() ||
            (value.is_number_unsigned() &&
             value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) ||
            value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
            value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
            return MakeError(fmt::format("operation \"{}\" takes a 32-bit integer", op.name));
        return OpArg{static_cast<std::int32_t>(value.get<std::int64_t>())};
    case ArgKind::Float: {
        // Integers pass too, so 3 becomes 3.0f.
        if (!value.is_number()) return MakeError(fmt::format("operation \"{}\" takes a number", op.name));
        double d = value.get<double>();
        // The comparison is negated so that NaN, which fails every ordering test, is refused as
        // well. The check comes before the cast because converting a double beyond the float range
        // is undefined: 1e39 is refused, while 0.1 is just rounded.
        if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
            return MakeError(fmt::format("operation \"{}\" takes a number in the 32-bit float range", op.name));
        return OpArg{static_cast<float>(d)};
    }
    case ArgKind::String:
        if (!value.is_string()) return MakeError(fmt::format("operation \"{}\" takes a string", op.name));
        return OpArg{value.get<std::string>()};
    case ArgKind::Object: {
        if (!value.is_string()) return MakeError(fmt::format("operation \"{}\" takes an object path", op.name));
        auto o = ResolveObjectArg(op, value.get<std::string>(), scope);
        if (!o) return o.GetError();
        // The argument carries the object's Id, not the pointer that was just resolved.
        return OpArg{o.Value()->Id()};
    }
    }
    return MakeError("unsupported argument");
}

} // namespace

Result<OpArg> DecodeOperationArg(const OperationInfo& op, const json& value, const CallScope& scope)
{
    return DecodeArg(op, op.arg, value, scope);
}

Result<OperationCall> ResolveOperationCall(const json& spec, const CallScope& scope)
{
    if (!spec.is_object()) return MakeError(fmt::format("a {} is an object", scope.noun));
    // Each form needs both the scope's permission and its key. Where assets are not allowed,
    // "asset" falls through to the object form and is reported as an unknown key. When both forms
    // apply, "instance" wins and "asset" becomes the unknown key.
    const bool onAsset = scope.assetTargets && spec.contains("asset");
    const bool onInstance = scope.instanceTargets && spec.contains("instance");
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        const std::string& k = it.key();
        bool known = k == "operation" || k == "arg" ||
                     (onInstance ? k == "instance"
                      : onAsset  ? k == "asset"
                                 : k == "object" || k == "component");
        if (!known) return MakeError(fmt::format("unknown {} key \"{}\"", scope.noun, k));
    }
    if (onInstance) {
        // `spec` is const, and operator[] on a const json must not be given a missing key, so
        // contains() goes first in these conditions. "instance" and "asset" need no such test, as
        // their flags already prove them present.
        if (!spec["instance"].is_string() || !spec.contains("operation") || !spec["operation"].is_string())
            return MakeError(
                fmt::format("a {} on a single instance needs \"instance\" and \"operation\" strings", scope.noun));
    } else if (!spec.contains("operation") || !spec["operation"].is_string() ||
               (onAsset ? !spec["asset"].is_string()
                        : (!spec.contains("object") || !spec["object"].is_string() || !spec.contains("component") ||
                           !spec["component"].is_string())))
        return MakeError(
            scope.assetTargets
                ? fmt::format("a {} needs \"object\" and \"component\" (or \"asset\") and \"operation\" "
                              "strings",
                              scope.noun)
                : fmt::format("a {} needs \"object\", \"component\" and \"operation\" strings", scope.noun));

    OperationCall call;
    const TypeInfo* type = nullptr;
    if (onInstance) {
        // The receiver may live in another scene (a persistent service): it is looked up by
        // type each time the call runs.
        std::string typeName = spec["instance"].get<std::string>();
        type = TypeRegistry::Find(typeName);
        if (!type || type->category != TypeCategory::Component)
            return MakeError(fmt::format("unknown component type \"{}\"", typeName));
        // Receiver() calls liveInstance without testing it, so a type lacking it must be stopped
        // here. Whether an instance is alive now doesn't matter.
        if (!type->liveInstance) return MakeError(fmt::format("{} is not a single-instance component", typeName));
        call.instanceType = type;
    } else if (onAsset) {
        std::string path = spec["asset"].get<std::string>();
        if (!scope.library) return MakeError(fmt::format("no content to load the asset \"{}\" from", path));
        auto asset = scope.library->LoadAsset(path);
        if (!asset) return asset.GetError();
        call.target = asset.Value();
        // No expected type is given to LoadAsset, so the loaded asset's own type decides which
        // operations can be named.
        type = &asset.Value()->GetType();
    } else {
        std::string path = spec["object"].get<std::string>();
        SceneObject* object = scope.findObject ? scope.findObject(path) : nullptr;
        if (!object) return MakeError(fmt::format("no object \"{}\"", path));
        std::string typeName = spec["component"].get<std::string>();
        type = TypeRegistry::Find(typeName);
        if (!type || type->category != TypeCategory::Component)
            return MakeError(fmt::format("unknown component type \"{}\"", typeName));
        Component* c = object->GetComponent(*type);
        if (!c) return MakeError(fmt::format("object \"{}\" has no {}", path, typeName));
        call.target = c;
    }
    // Every branch above has either returned or set `type`, so it is not null from here on.
    std::string opName = spec["operation"].get<std::string>();
    call.operation = type->FindOperation(opName);
    if (!call.operation) return MakeError(fmt::format("{} has no operation \"{}\"", type->name, opName));
    // Invoke branches on the same invoke2 test, so both arguments must be filled exactly when it
    // is set.
    if (call.operation->invoke2) {
        if (!scope.twoArguments)
            return MakeError(
                fmt::format("operation \"{}\" takes two arguments; a {} passes one at most", opName, scope.noun));
        auto a = spec.find("arg");
        if (a == spec.end() || !a->is_array() || a->size() != 2)
            return MakeError(fmt::format("operation \"{}\" takes two arguments: \"arg\": [first, second]", opName));
        auto first = DecodeArg(*call.operation, call.operation->arg, (*a)[0], scope);
        if (!first) return first.GetError();
        auto second = DecodeArg(*call.operation, call.operation->arg2, (*a)[1], scope);
        if (!second) return second.GetError();
        call.arg = std::move(first).Value();
        call.arg2 = std::move(second).Value();
    } else if (auto a = spec.find("arg"); a != spec.end()) {
        auto arg = DecodeOperationArg(*call.operation, *a, scope);
        if (!arg) return arg.GetError();
        call.arg = std::move(arg).Value();
    } else if (call.operation->arg != ArgKind::None && call.operation->arg != scope.eventArg) {
        return MakeError(fmt::format("operation \"{}\" needs an \"arg\"", opName));
    }
    return call;
}

} // namespace spy
