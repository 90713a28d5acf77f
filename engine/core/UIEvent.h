#pragma once

#include <type_traits>

#include "engine/core/CallbackList.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace spy {

/// A list of listeners configured in the content (and added by code), raised by code, with
/// no argument or one. The rules of a notification list hold for both kinds of listener:
/// registration order, duplicates allowed, removal of the most recent equal pair, and a raise
/// that calls exactly the listeners present when it began.
///
/// A listener bound in the content calls an operation of a component's field table, with the
/// argument the content gives, or with the event's own argument when the content gives none.
template <class... Args>
class UIEvent {
    static_assert(sizeof...(Args) <= 1, "UI events carry no argument or one");

public:
    template <auto Method, class Receiver>
    void AddListener(Receiver* receiver)
    {
        m_list.Prune([](const Entry& e) { return !e.instanceType && ObjectRegistry::Resolve(e.receiver) == nullptr; });
        m_list.Add(Entry{IdOf(receiver), &Thunk<Method, Receiver>, nullptr, {}, nullptr});
    }

    template <auto Method, class Receiver>
    void RemoveListener(Receiver* receiver)
    {
        m_list.RemoveLast(Entry{IdOf(receiver), &Thunk<Method, Receiver>, nullptr, {}, nullptr});
    }

    /// Removes every listener that code added; the listeners bound in the content stay.
    void RemoveAllListeners()
    {
        m_list.RemoveIf([](const Entry& e) { return e.thunk != nullptr; });
    }

    /// A listener on a bound operation; used by the content loader.
    void AddBoundListener(ObjectId target, const OperationInfo* operation, OpArg bound)
    {
        m_list.Add(Entry{target, nullptr, operation, std::move(bound), nullptr});
    }

    /// A listener on a bound operation of the live single instance of `type` (one whose field
    /// table names its instance), found when the event is raised; used by the content loader.
    void AddInstanceListener(const TypeInfo* type, const OperationInfo* operation, OpArg bound)
    {
        m_list.Add(Entry{{}, nullptr, operation, std::move(bound), type});
    }

    void Invoke(Args... args)
    {
        auto snapshot = m_list.Snapshot();
        if (!snapshot) return;
        for (const Entry& e : *snapshot) {
            Object* o = e.instanceType ? e.instanceType->liveInstance() : ObjectRegistry::Resolve(e.receiver);
            if (!o) continue;
            if (e.thunk) {
                e.thunk(o, args...);
                continue;
            }
            if constexpr (sizeof...(Args) == 1) {
                if (std::holds_alternative<std::monostate>(e.bound) && e.operation->arg != ArgKind::None) {
                    e.operation->invoke(o, detail::ToOpArg(args...));
                    continue;
                }
            }
            e.operation->invoke(o, e.bound);
        }
    }

    std::size_t ListenerCount() const { return m_list.Count(); }

    static constexpr ArgKind kArgKind = [] {
        if constexpr (sizeof...(Args) == 0)
            return ArgKind::None;
        else
            return detail::ArgKindOf<Args...>();
    }();

private:
    friend struct FieldTypeFor<UIEvent<Args...>>;

    struct Entry {
        ObjectId receiver;
        void (*thunk)(Object*, Args...);
        const OperationInfo* operation;
        OpArg bound;
        /// Set for a listener that reaches a single instance: the receiver is looked up at raise.
        const TypeInfo* instanceType;
        bool operator==(const Entry& o) const
        {
            return receiver == o.receiver && thunk == o.thunk && operation == o.operation && bound == o.bound &&
                   instanceType == o.instanceType;
        }
    };

    template <class Receiver>
    static ObjectId IdOf(Receiver* r)
    {
        return r ? static_cast<const Object*>(r)->Id() : ObjectId{};
    }

    template <auto Method, class Receiver>
    static void Thunk(Object* o, Args... args)
    {
        (static_cast<Receiver*>(o)->*Method)(args...);
    }

    detail::CallbackList<Entry> m_list;
};

template <class... Args>
struct FieldTypeFor<UIEvent<Args...>> {
    using Event = UIEvent<Args...>;
    static const FieldType& Get()
    {
        static const EventOps ops{
            .eventArg = Event::kArgKind,
            .addBound = [](void* f, ObjectId target, const OperationInfo* op,
                           OpArg bound) { static_cast<Event*>(f)->AddBoundListener(target, op, std::move(bound)); },
            .addInstance = [](void* f, const TypeInfo* type, const OperationInfo* op,
                              OpArg bound) { static_cast<Event*>(f)->AddInstanceListener(type, op, std::move(bound)); },
            .boundCount = [](const void* f) { return static_cast<const Event*>(f)->m_list.Count(); },
            .boundAt =
                [](const void* f, std::size_t i, ObjectId& target, const TypeInfo*& instanceType,
                   const OperationInfo*& op, OpArg& bound) {
                    const auto& e = static_cast<const Event*>(f)->m_list.At(i);
                    target = e.receiver;
                    instanceType = e.instanceType;
                    op = e.operation;
                    bound = e.bound;
                },
        };
        static const FieldType type{.kind = FieldKind::Event, .event = &ops};
        return type;
    }
};

} // namespace spy
