#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.h"

namespace spy {

class ContentDecoder;
class ContentEncoder;

/// What a class is to the content loader.
enum class TypeCategory { Struct, SceneObject, Component, Asset };

/// How a scene-configured value is written in the content.
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Enum,
    Reference,
    Array,
    Struct,
    Event,
    Custom
};

/// What content can pass to a bound operation.
enum class ArgKind { None, Bool, Int, Float, String, Object };

/// Hooks a component class may override; TypeInfo::hooks holds one bit per overridden hook.
enum class HookBit : std::uint32_t {
    EveryFrame = 0,
    LateEveryFrame = 1,
    UIClick = 2,
    UIDragBegin = 3,
    UIDrag = 4,
    UIDragEnd = 5,
    PointerPressed = 6,
    PointerDragged = 7,
    PointerReleased = 8,
    PointerEntered = 9,
    PointerExited = 10,
    Count = 11,
};

using OpArg = std::variant<std::monostate, bool, std::int32_t, float, std::string, ObjectId>;

struct FieldType;
struct TypeInfo;

/// Type-erased access to one kind of UI event field, for the loader and the report.
struct EventOps {
    ArgKind eventArg = ArgKind::None;
    /// Adds a listener bound in the content: call `op` on `target`, with `bound` or, when
    /// `bound` is empty and the event carries an argument, with the event's argument.
    void (*addBound)(void* event, ObjectId target, const struct OperationInfo* op, OpArg bound) = nullptr;
    /// Adds a listener that calls `op` on the live single instance of `type`, looked up each
    /// time the event is raised; nothing is called while there is none.
    void (*addInstance)(void* event, const TypeInfo* type, const struct OperationInfo* op, OpArg bound) = nullptr;
    std::size_t (*boundCount)(const void* event) = nullptr;
    /// Listener i of the ones bound in content: its target (or the single-instance type it
    /// reaches), operation and bound argument.
    void (*boundAt)(const void* event, std::size_t i, ObjectId& target, const TypeInfo*& instanceType,
                    const OperationInfo*& op, OpArg& bound) = nullptr;
};

/// Decoding and encoding of a value type the loader does not know by kind.
struct CustomCodec {
    std::string_view typeName;
    /// Returns an empty string on success, else what is wrong with the value.
    std::string (*decode)(const nlohmann::json& value, void* field) = nullptr;
    void (*encode)(const void* field, nlohmann::json& out) = nullptr;
};

/// A type named in another type's table, looked up when used rather than when the table is
/// built, so a class may name itself (a reference to another object of its own class) without
/// its type info being needed while it is still being made. Reads like a `const TypeInfo*`.
class TypeRef {
public:
    constexpr TypeRef() = default;
    constexpr TypeRef(const TypeInfo& (*get)()) : m_get(get) {}
    const TypeInfo* Get() const { return m_get ? &m_get() : nullptr; }
    operator const TypeInfo*() const { return Get(); }
    const TypeInfo* operator->() const { return Get(); }
    const TypeInfo& operator*() const { return *Get(); }

private:
    const TypeInfo& (*m_get)() = nullptr;
};

struct FieldType {
    FieldKind kind = FieldKind::Int;
    /// Reference: the target's type; Struct: the record's type.
    TypeRef type;
    /// Array: the element type.
    const FieldType* element = nullptr;
    std::size_t (*arraySize)(const void* field) = nullptr;
    void (*arrayResize)(void* field, std::size_t size) = nullptr;
    void* (*arrayElement)(void* field, std::size_t index) = nullptr;
    /// Reference: read and write the handle.
    Object* (*getReference)(const void* field) = nullptr;
    void (*setReference)(void* field, Object* target) = nullptr;
    /// Enum: value names in order of their integer values 0, 1, 2, ...
    std::span<const std::string_view> enumNames;
    int (*getEnum)(const void* field) = nullptr;
    void (*setEnum)(void* field, int value) = nullptr;
    const EventOps* event = nullptr;
    const CustomCodec* custom = nullptr;
};

/// One scene-configured value of a class: its content name and where it lives in an instance.
struct FieldInfo {
    std::string_view name;
    const FieldType* type = nullptr;
    /// The field inside `owner`; for object types `owner` is the Object* as void*,
    /// for records the record's own address.
    void* (*address)(void* owner) = nullptr;
    /// Run-time state shown in reports; content cannot set it.
    bool state = false;
    /// A secret (a key, a token): content sets it, reports and logs show only "***".
    bool secret = false;
    /// A reference the class cannot work without: `spyglass check` reports it left empty.
    bool required = false;
};

/// A public operation that content may bind and the scenario runner may call.
struct OperationInfo {
    std::string_view name;
    ArgKind arg = ArgKind::None;
    /// For ArgKind::Object: the type the operation takes.
    TypeRef argType;
    /// Calls the operation with one argument; an operation of two takes its default second one.
    void (*invoke)(Object* target, const OpArg& arg) = nullptr;
    /// The second argument of an operation of two (bool, int, float or string); None otherwise.
    ArgKind arg2 = ArgKind::None;
    /// Calls an operation of two arguments; nullptr for the others.
    void (*invoke2)(Object* target, const OpArg& arg, const OpArg& arg2) = nullptr;
};

/// Everything the engine knows of a class: its place in the type tree, its field table and
/// its bindable operations. Built once per class, on first use, from the class's Describe.
struct TypeInfo {
    std::string_view name;
    TypeCategory category = TypeCategory::Struct;
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    /// A new default instance, for components and assets; nullptr for abstract classes.
    Object* (*create)() = nullptr;
    /// For single-instance components: the live instance (none while it is being destroyed).
    Object* (*liveInstance)() = nullptr;
    bool hasEveryFrame = false;
    bool hasLateEveryFrame = false;
    /// The class's lifecycle hooks only enter it with a platform service (drawing, ray casts,
    /// layout), so they run in a world in edit mode too (see World::SetEditMode).
    bool editModeHooks = false;
    /// One bit per overridden hook, indexed by HookBit.
    std::uint32_t hooks = 0;
    bool Overrides(HookBit hook) const { return (hooks >> static_cast<std::uint32_t>(hook)) & 1u; }

    /// editModeHooks of this class or a base.
    bool RunsInEditMode() const
    {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t->editModeHooks) return true;
        return false;
    }

    bool IsA(const TypeInfo& other) const
    {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    /// Searches this class, then its bases.
    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view operationName) const;
    /// Every field of the class, bases first, each in declaration order.
    std::vector<const FieldInfo*> AllFields() const;
};

/// Names of an enum's values in order 0, 1, 2, ...; specialise with SPY_ENUM_NAMES.
template <class E>
struct EnumNames;

/// The content description of a C++ field type (see TypeBuilder.h). Specialise it for custom
/// value types.
template <class T, class Enable = void>
struct FieldTypeFor;

namespace detail {
template <class A>
using Bare = std::remove_cvref_t<A>;

template <class A>
constexpr ArgKind ArgKindOf()
{
    using B = Bare<A>;
    if constexpr (std::is_same_v<B, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<B, int> || std::is_same_v<B, std::int32_t>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<B, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<B, std::string> || std::is_same_v<B, std::string_view>)
        return ArgKind::String;
    else if constexpr (std::is_pointer_v<B> && std::is_base_of_v<Object, std::remove_pointer_t<B>>)
        return ArgKind::Object;
    else
        static_assert(sizeof(A) == 0, "bound operations take no argument, or one bool, int, float, string or object");
}

template <class A>
decltype(auto) ArgFrom(const OpArg& arg)
{
    using B = Bare<A>;
    if constexpr (std::is_same_v<B, bool>) {
        return std::holds_alternative<bool>(arg) ? std::get<bool>(arg) : false;
    } else if constexpr (std::is_same_v<B, int> || std::is_same_v<B, std::int32_t>) {
        return std::holds_alternative<std::int32_t>(arg) ? std::get<std::int32_t>(arg) : 0;
    } else if constexpr (std::is_same_v<B, float>) {
        return std::holds_alternative<float>(arg) ? std::get<float>(arg) : 0.0f;
    } else if constexpr (std::is_same_v<B, std::string> || std::is_same_v<B, std::string_view>) {
        static const std::string empty;
        return B(std::holds_alternative<std::string>(arg) ? std::get<std::string>(arg) : empty);
    } else {
        using T = std::remove_pointer_t<B>;
        Object* o = std::holds_alternative<ObjectId>(arg) ? ObjectRegistry::Resolve(std::get<ObjectId>(arg)) : nullptr;
        return o ? dynamic_cast<T*>(o) : static_cast<T*>(nullptr);
    }
}

/// The content form of a value passed to a bound operation.
template <class A>
OpArg ToOpArg(const A& value)
{
    using B = Bare<A>;
    if constexpr (std::is_same_v<B, bool>)
        return OpArg(value);
    else if constexpr (std::is_same_v<B, int> || std::is_same_v<B, std::int32_t>)
        return OpArg(static_cast<std::int32_t>(value));
    else if constexpr (std::is_same_v<B, float>)
        return OpArg(value);
    else if constexpr (std::is_same_v<B, std::string> || std::is_same_v<B, std::string_view>)
        return OpArg(std::string(value));
    else
        return OpArg(value ? static_cast<const Object*>(value)->Id() : ObjectId{});
}
} // namespace detail

/// Looks types up by their content name ("ClickUIManager", "Scripts.Core.Main.System.CameraView3D").
/// A namespaced type can also be named by its last segment while no other type shares it.
///
/// Every class defined with SPY_DEFINE_TYPE registers itself when its file is linked (the
/// engine and game libraries are linked whole for this), so there is no list to keep.
/// Records (plain structs) are not registered: content never names them.
class TypeRegistry {
public:
    /// Adds a type now. Two different types with one name are a broken invariant.
    static void Register(const TypeInfo& type);
    /// Notes a type to add on the registry's first use; called from static initialisers,
    /// before other files' statics may exist, so it only links a node into a list.
    struct AutoEntry {
        const TypeInfo& (*get)();
        AutoEntry* next;
        explicit AutoEntry(const TypeInfo& (*getType)());
    };
    static const TypeInfo* Find(std::string_view name);
    /// The registered types of a category, sorted by name.
    static std::vector<const TypeInfo*> All(TypeCategory category);
};

} // namespace spy

namespace spy {
template <class C>
class TypeBuilder;
class Component;
struct PointerEvent;

} // namespace spy

/// Declares a class's type info. Put it first in the class body; it leaves the class in its
/// public section. The field table itself is written in the class's .cpp with SPY_DEFINE_TYPE.
#define SPY_TYPE_NAMED(Class, BaseClass, Name)                                                                         \
public:                                                                                                                \
    using Base = BaseClass;                                                                                            \
    static constexpr std::string_view kTypeName = Name;                                                                \
    static const ::spy::TypeInfo& StaticType();                                                                        \
    const ::spy::TypeInfo& GetType() const override { return StaticType(); }                                           \
    static void DescribeType(::spy::TypeBuilder<Class>& t);                                                            \
    /* Whether the class overrides a frame or UI hook (see HookBit); checked here, inside */                           \
    /* the class, so that the hooks may be private. */                                                                 \
    template <int Hook, class Self = Class>                                                                            \
    static constexpr bool SpyOverridesHook()                                                                           \
    {                                                                                                                  \
        SPY_HOOK_CHECK(0, EveryFrame, ())                                                                              \
        SPY_HOOK_CHECK(1, LateEveryFrame, ())                                                                          \
        SPY_HOOK_CHECK(2, OnUIClick, (const ::spy::PointerEvent&))                                                     \
        SPY_HOOK_CHECK(3, OnUIDragBegin, (const ::spy::PointerEvent&))                                                 \
        SPY_HOOK_CHECK(4, OnUIDrag, (const ::spy::PointerEvent&))                                                      \
        SPY_HOOK_CHECK(5, OnUIDragEnd, (const ::spy::PointerEvent&))                                                   \
        SPY_HOOK_CHECK(6, OnPointerPressed, ())                                                                        \
        SPY_HOOK_CHECK(7, OnPointerDragged, ())                                                                        \
        SPY_HOOK_CHECK(8, OnPointerReleased, ())                                                                       \
        SPY_HOOK_CHECK(9, OnPointerEntered, ())                                                                        \
        SPY_HOOK_CHECK(10, OnPointerExited, ())                                                                        \
        return false;                                                                                                  \
    }

#define SPY_HOOK_CHECK(Bit, HookName, Params)                                                                          \
    if constexpr (Hook == Bit) {                                                                                       \
        if constexpr (requires { &Self::HookName; })                                                                   \
            return !std::is_same_v<decltype(&Self::HookName), void(::spy::Component::*) Params>;                       \
        else                                                                                                           \
            return false;                                                                                              \
    }

#define SPY_TYPE(Class, BaseClass) SPY_TYPE_NAMED(Class, BaseClass, #Class)

/// The same for a plain record (a struct of scene-configured values inside a component).
#define SPY_RECORD_NAMED(Class, Name)                                                                                  \
public:                                                                                                                \
    static constexpr std::string_view kTypeName = Name;                                                                \
    static const ::spy::TypeInfo& StaticType();                                                                        \
    static void DescribeType(::spy::TypeBuilder<Class>& t);

#define SPY_RECORD(Class) SPY_RECORD_NAMED(Class, #Class)

/// Names an enum's values for the content, in order of their values 0, 1, 2, ...
#define SPY_ENUM_NAMES(Enum, ...)                                                                                      \
    template <>                                                                                                        \
    struct spy::EnumNames<Enum> {                                                                                      \
        static constexpr std::string_view kNames[] = {__VA_ARGS__};                                                    \
    };
