#pragma once

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "engine/core/TypeInfo.h"

namespace spy {

class ContentLibrary;
class SceneObject;

/// A bound operation as content listeners and scenario calls name it, resolved: the object it
/// runs on (a component, or a data asset), the operation and its argument.
struct OperationCall {
    Object* target = nullptr;
    /// Set instead of `target` for a call on the live single instance of a type, found when
    /// the call runs (none alive: nothing runs).
    const TypeInfo* instanceType = nullptr;
    const OperationInfo* operation = nullptr;
    OpArg arg;
    /// The second argument of an operation of two.
    OpArg arg2;

    /// The object the call runs on now: the target, or the live single instance (nullptr while
    /// there is none).
    Object* Receiver() const { return instanceType ? instanceType->liveInstance() : target; }
    void Invoke() const
    {
        Object* receiver = Receiver();
        if (!receiver) return;
        if (operation->invoke2)
            operation->invoke2(receiver, arg, arg2);
        else
            operation->invoke(receiver, arg);
    }
};

/// Where the names of a call are looked up.
struct CallScope {
    /// The noun for messages: "listener", "call".
    std::string_view noun = "call";
    /// Scene objects by path (or name, as the caller decides).
    std::function<SceneObject*(std::string_view path)> findObject;
    /// Assets by content path: object arguments of an asset type, and `asset` targets.
    ContentLibrary* library = nullptr;
    /// Whether the target may be a data asset, named by `{"asset": PATH}` instead of
    /// `{"object": PATH, "component": TYPE}`.
    bool assetTargets = false;
    /// Whether the target may be the live single instance of a component type, named by
    /// `{"instance": TYPE}` (a type whose field table names its instance handle).
    bool instanceTargets = false;
    /// What the raising event passes when "arg" is left out; ArgKind::None for a direct call.
    ArgKind eventArg = ArgKind::None;
    /// Whether operations of two arguments may be called (`"arg": [first, second]`); content
    /// listeners bind at most one.
    bool twoArguments = false;
};

/// Reads the argument of `op` from its content form, as ResolveOperationCall does for "arg".
Result<OpArg> DecodeOperationArg(const OperationInfo& op, const nlohmann::json& value, const CallScope& scope);

/// Resolves `{"object": PATH, "component": TYPE, "operation": NAME, "arg": VALUE}` (or, where
/// the scope allows, `{"asset": PATH, "operation": NAME, "arg": VALUE}`): the first component
/// of the type on the object, the operation on its class, and the argument as the operation
/// takes it (a bool, an integer, a number, a string, or a path of an object or asset; for an
/// operation of two, where the scope allows, an array of both). Where the
/// scope allows, `{"instance": TYPE, "operation": NAME, "arg": VALUE}` names the live single
/// instance of a component type instead, looked up each time the call runs. The
/// error names what is missing or wrong, without the file or step (callers add those).
Result<OperationCall> ResolveOperationCall(const nlohmann::json& spec, const CallScope& scope);

} // namespace spy
