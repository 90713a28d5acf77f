#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/Object.h"

namespace spy {

/// An ordered list of (receiver, operation) callbacks, raised with no argument or one.
///
/// Subscribe appends a pair (the same pair may stand twice); Unsubscribe removes the most
/// recently added equal pair and does nothing if there is none; Raise calls every callback in
/// registration order, synchronously. A raise calls exactly the callbacks subscribed when it
/// began, even if one of them subscribes or unsubscribes. Receivers that have been destroyed
/// are skipped.
///
///     clickData->OnClicksChanged.Subscribe<&ClickUIManager::UpdateUI>(this);
template <class... Args>
class NotificationList {
public:
    template <auto Method, class Receiver>
    void Subscribe(Receiver* receiver)
    {
        m_list.Prune([](const Entry& e) { return ObjectRegistry::Resolve(e.receiver) == nullptr; });
        m_list.Add(MakeEntry<Method>(receiver));
    }

    template <auto Method, class Receiver>
    void Unsubscribe(Receiver* receiver)
    {
        m_list.RemoveLast(MakeEntry<Method>(receiver));
    }

    void Raise(Args... args)
    {
        auto snapshot = m_list.Snapshot();
        if (!snapshot) return;
        for (const Entry& e : *snapshot)
            if (Object* o = ObjectRegistry::Resolve(e.receiver)) e.thunk(o, args...);
    }

    /// Subscribed pairs, counting each duplicate.
    std::size_t Count() const { return m_list.Count(); }
    bool HasListeners() const { return m_list.Count() > 0; }

private:
    struct Entry {
        ObjectId receiver;
        void (*thunk)(Object*, Args...);
        bool operator==(const Entry&) const = default;
    };

    template <auto Method, class Receiver>
    static void Thunk(Object* o, Args... args)
    {
        (static_cast<Receiver*>(o)->*Method)(args...);
    }

    template <auto Method, class Receiver>
    static Entry MakeEntry(Receiver* receiver)
    {
        return Entry{receiver ? static_cast<const Object*>(receiver)->Id() : ObjectId{}, &Thunk<Method, Receiver>};
    }

    detail::CallbackList<Entry> m_list;
};

} // namespace spy
