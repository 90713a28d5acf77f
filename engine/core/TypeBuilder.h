#pragma once

// Field tables. Include this in a class's .cpp and write its table once:
//
//     SPY_DEFINE_TYPE(ClickUIManager)
//     {
//         t.Field<&ClickUIManager::clickCounterText>("clickCounterText");
//         t.Field<&ClickUIManager::clickData>("clickData");
//         t.Operation<&ClickUIManager::UpdateUI>("UpdateUI");
//     }
//
// The same table feeds the scene loader, the scenario report and the scenario's call step.

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentPool.h"
#include "engine/core/FrameRoutine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace spy {

template <class T>
const TypeInfo& TypeOf()
{
    return T::StaticType();
}

namespace detail {

template <FieldKind K>
const FieldType& Simple()
{
    static const FieldType type{.kind = K};
    return type;
}

template <class V>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
    using Element = E;
};

template <class T>
concept Record = requires
{
    T::kTypeName;
    &T::StaticType;
}
&&!std::is_base_of_v<Object, T>;

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};

template <auto Member>
struct MemberTraits;
template <class C, class V, V C::*Member>
struct MemberTraits<Member> {
    using Class = C;
    using Value = V;
};

template <class C>
void* ObjectFieldBase(void* owner)
{
    // Owners of object types are passed as Object*; records as their own address.
    if constexpr (std::is_base_of_v<Object, C>)
        return static_cast<C*>(static_cast<Object*>(owner));
    else
        return static_cast<C*>(owner);
}

template <class C, auto Member>
void* FieldAddress(void* owner)
{
    return &(static_cast<C*>(ObjectFieldBase<C>(owner))->*Member);
}

/// A static member lives in one place, whatever the owner.
template <auto* Variable>
void* StaticAddress(void*)
{
    return const_cast<void*>(static_cast<const void*>(Variable));
}

/// What a bound operation's return value does: a returned frame routine runs on the target.
template <class R>
void HandleResult(Object* target, R&& result)
{
    if constexpr (std::is_same_v<Bare<R>, FrameRoutine>) {
        if (auto* c = dynamic_cast<Component*>(target)) c->StartRoutine(std::move(result));
    }
}

template <auto Method>
struct MethodTraits;
template <class C, class R, R (C::*Method)()>
struct MethodTraits<Method> {
    using Class = C;
    static constexpr int kArity = 0;
    static void Invoke(Object* target, const OpArg&)
    {
        C* self = static_cast<C*>(target);
        if constexpr (std::is_void_v<R>)
            (self->*Method)();
        else
            HandleResult(target, (self->*Method)());
    }
};
template <class C, class R, R (C::*Method)() const>
struct MethodTraits<Method> {
    using Class = C;
    static constexpr int kArity = 0;
    static void Invoke(Object* target, const OpArg&)
    {
        const C* self = static_cast<const C*>(target);
        if constexpr (std::is_void_v<R>)
            (self->*Method)();
        else
            HandleResult(target, (self->*Method)());
    }
};
template <class C, class R, class A, R (C::*Method)(A)>
struct MethodTraits<Method> {
    using Class = C;
    using Arg = A;
    static constexpr int kArity = 1;
    static void Invoke(Object* target, const OpArg& arg)
    {
        C* self = static_cast<C*>(target);
        if constexpr (std::is_void_v<R>)
            (self->*Method)(ArgFrom<A>(arg));
        else
            HandleResult(target, (self->*Method)(ArgFrom<A>(arg)));
    }
};

template <class C, class R, class A, class B, R (C::*Method)(A, B)>
struct MethodTraits<Method> {
    using Class = C;
    using Arg = A;
    using Arg2 = B;
    static constexpr int kArity = 2;
    static void Invoke2(Object* target, const OpArg& a, const OpArg& b)
    {
        C* self = static_cast<C*>(target);
        if constexpr (std::is_void_v<R>)
            (self->*Method)(ArgFrom<A>(a), ArgFrom<B>(b));
        else
            HandleResult(target, (self->*Method)(ArgFrom<A>(a), ArgFrom<B>(b)));
    }
    static void Invoke(Object* target, const OpArg& a) { Invoke2(target, a, OpArg{}); }
};

template <class C>
Object* CreatePooledComponent()
{
    // Never freed: components may outlive every other static.
    static ComponentPool* pool = new ComponentPool(sizeof(C), alignof(C));
    C* component = ::new (pool->Allocate()) C();
    static_cast<Component*>(component)->m_pooled = true;
    return component;
}

template <class C>
Object* CreateInstance()
{
    if constexpr (C::kCategory == TypeCategory::Component) {
        // The component's delete gives the memory back with the default alignment.
        static_assert(alignof(C) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "components use the default alignment");
        // Components the frame calls every frame live in their class's pool (ComponentPool.h).
        if constexpr ((C::template SpyOverridesHook<0>() || C::template SpyOverridesHook<1>()) &&
                      ComponentPool::Pooled(sizeof(C), alignof(C)))
            return CreatePooledComponent<C>();
    }
    return new C();
}

} // namespace detail

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    /// A scene-configured value, named as the content writes it.
    template <auto Member>
    TypeBuilder& Field(std::string_view name)
    {
        using Value = typename detail::MemberTraits<Member>::Value;
        m_info.fields.push_back(FieldInfo{name, &FieldTypeFor<Value>::Get(), &detail::FieldAddress<C, Member>});
        return *this;
    }

    /// Run-time state shown in reports next to the scene-configured values; content cannot set it.
    template <auto Member>
    TypeBuilder& State(std::string_view name)
    {
        Field<Member>(name);
        m_info.fields.back().state = true;
        return *this;
    }

    /// A static member of a static record (see StaticRecord.h), named as the report shows it.
    template <auto* Variable>
    TypeBuilder& StaticField(std::string_view name)
    {
        using Value = std::remove_cv_t<std::remove_pointer_t<decltype(Variable)>>;
        m_info.fields.push_back(FieldInfo{name, &FieldTypeFor<Value>::Get(), &detail::StaticAddress<Variable>});
        return *this;
    }

    /// A secret scene-configured value (a key, a token): reports show "***" in its place.
    template <auto Member>
    TypeBuilder& Secret(std::string_view name)
    {
        Field<Member>(name);
        m_info.fields.back().secret = true;
        return *this;
    }

    /// A scene-configured reference the class cannot work without (it skips its steps or logs an
    /// error when it is empty): the content checker reports it left empty.
    template <auto Member>
    TypeBuilder& Required(std::string_view name)
    {
        Field<Member>(name);
        m_info.fields.back().required = true;
        return *this;
    }

    /// Names the class's static instance handle, so content listeners can reach the live single
    /// instance of the class from any scene ({"instance": "GameAnalytics", ...}).
    template <auto InstanceHandle>
    TypeBuilder& SingleInstance()
    {
        m_info.liveInstance = []() -> Object* {
            C* live = InstanceHandle->Get();
            return live && !live->IsDestroying() ? live : nullptr;
        };
        return *this;
    }

    /// The class's lifecycle hooks (and its subclasses') only enter it with a platform service
    /// (drawing, ray casts, layout) and leave content values alone: they run in edit mode too.
    TypeBuilder& EditModeHooks()
    {
        m_info.editModeHooks = true;
        return *this;
    }

    /// A public operation content may bind: no argument, or one bool, int, float, string or
    /// object. One of two plain arguments (bool, int, float, string) is for scenario calls and
    /// code; content listeners cannot bind it.
    template <auto Method>
    TypeBuilder& Operation(std::string_view name)
    {
        using Traits = detail::MethodTraits<Method>;
        OperationInfo op{name, ArgKind::None, nullptr, &Traits::Invoke};
        if constexpr (Traits::kArity >= 1) {
            op.arg = detail::ArgKindOf<typename Traits::Arg>();
            if constexpr (detail::ArgKindOf<typename Traits::Arg>() == ArgKind::Object)
                op.argType = &TypeOf<std::remove_pointer_t<detail::Bare<typename Traits::Arg>>>;
        }
        if constexpr (Traits::kArity == 2) {
            static_assert(detail::ArgKindOf<typename Traits::Arg>() != ArgKind::Object &&
                              detail::ArgKindOf<typename Traits::Arg2>() != ArgKind::Object,
                          "operations of two arguments take bools, ints, floats or strings");
            op.arg2 = detail::ArgKindOf<typename Traits::Arg2>();
            op.invoke2 = &Traits::Invoke2;
        }
        m_info.operations.push_back(op);
        return *this;
    }

private:
    TypeInfo& m_info;
};

namespace detail {

template <class C>
TypeInfo BuildType(void (*describe)(TypeBuilder<C>&))
{
    TypeInfo info;
    info.name = C::kTypeName;
    if constexpr (std::is_base_of_v<Object, C>) {
        info.category = C::kCategory;
        if constexpr (!std::is_same_v<typename C::Base, Object>) info.base = &C::Base::StaticType();
        if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) info.create = &CreateInstance<C>;
        info.hasEveryFrame = C::template SpyOverridesHook<0>();
        info.hasLateEveryFrame = C::template SpyOverridesHook<1>();
        [&]<int... Bits>(std::integer_sequence<int, Bits...>)
        {
            ((info.hooks |= (C::template SpyOverridesHook<Bits>() ? 1u : 0u) << Bits), ...);
        }
        (std::make_integer_sequence<int, static_cast<int>(HookBit::Count)>{});
    } else {
        info.category = TypeCategory::Struct;
    }
    TypeBuilder<C> builder(info);
    describe(builder);
    return info;
}

} // namespace detail

// Field types the loader knows by kind.
template <>
struct FieldTypeFor<bool> {
    static const FieldType& Get() { return detail::Simple<FieldKind::Bool>(); }
};
template <>
struct FieldTypeFor<std::int32_t> {
    static const FieldType& Get() { return detail::Simple<FieldKind::Int>(); }
};
template <>
struct FieldTypeFor<float> {
    static const FieldType& Get() { return detail::Simple<FieldKind::Float>(); }
};
template <>
struct FieldTypeFor<std::string> {
    static const FieldType& Get() { return detail::Simple<FieldKind::String>(); }
};
template <>
struct FieldTypeFor<Vec2> {
    static const FieldType& Get() { return detail::Simple<FieldKind::Vec2>(); }
};
template <>
struct FieldTypeFor<Vec3> {
    static const FieldType& Get() { return detail::Simple<FieldKind::Vec3>(); }
};
template <>
struct FieldTypeFor<Vec4> {
    static const FieldType& Get() { return detail::Simple<FieldKind::Vec4>(); }
};
template <>
struct FieldTypeFor<Quat> {
    static const FieldType& Get() { return detail::Simple<FieldKind::Quat>(); }
};

template <class T>
struct FieldTypeFor<Handle<T>> {
    static const FieldType& Get()
    {
        static const FieldType type{
            .kind = FieldKind::Reference,
            .type = &TypeOf<T>,
            .getReference = [](const void* f) -> Object* { return static_cast<const Handle<T>*>(f)->Get(); },
            .setReference = [](void* f,
                               Object* target) { *static_cast<Handle<T>*>(f) = Handle<T>(static_cast<T*>(target)); },
        };
        return type;
    }
};

template <class E>
struct FieldTypeFor<std::vector<E>> {
    static const FieldType& Get()
    {
        static const FieldType type{
            .kind = FieldKind::Array,
            .element = &FieldTypeFor<E>::Get(),
            .arraySize = [](const void* f) { return static_cast<const std::vector<E>*>(f)->size(); },
            .arrayResize = [](void* f, std::size_t n) { static_cast<std::vector<E>*>(f)->resize(n); },
            .arrayElement = [](void* f, std::size_t i) -> void* { return &(*static_cast<std::vector<E>*>(f))[i]; },
        };
        return type;
    }
};

template <class E>
struct FieldTypeFor<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const FieldType& Get()
    {
        static const FieldType type{
            .kind = FieldKind::Enum,
            .enumNames = std::span<const std::string_view>(EnumNames<E>::kNames),
            .getEnum = [](const void* f) { return static_cast<int>(*static_cast<const E*>(f)); },
            .setEnum = [](void* f, int v) { *static_cast<E*>(f) = static_cast<E>(v); },
        };
        return type;
    }
};

template <class R>
struct FieldTypeFor<R, std::enable_if_t<detail::Record<R>>> {
    static const FieldType& Get()
    {
        static const FieldType type{.kind = FieldKind::Struct, .type = &TypeOf<R>};
        return type;
    }
};

} // namespace spy

/// Defines the type info and opens the body of the class's field table, where `t` is its
/// TypeBuilder. Use it in the namespace of the class.
#define SPY_DEFINE_TYPE(Class)                                                                                         \
    const ::spy::TypeInfo& Class::StaticType()                                                                         \
    {                                                                                                                  \
        static const ::spy::TypeInfo info = ::spy::detail::BuildType<Class>(&Class::DescribeType);                     \
        return info;                                                                                                   \
    }                                                                                                                  \
    static ::spy::TypeRegistry::AutoEntry spyAutoEntry##Class{&Class::StaticType};                                     \
    void Class::DescribeType([[maybe_unused]] ::spy::TypeBuilder<Class>& t)
