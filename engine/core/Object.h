#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

namespace spy {

struct TypeInfo;

/// Identifies one engine object for the life of the process. Generation 0 is "none".
struct ObjectId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    bool IsNone() const { return generation == 0; }
    bool operator==(const ObjectId&) const = default;
};

/// Base of everything a handle can point at: scene objects, components and assets.
/// Each object holds a slot in the process-wide registry; freeing the object bumps the
/// slot's generation, so every handle to it reads as none from then on.
class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const TypeInfo& GetType() const = 0;
    ObjectId Id() const { return m_id; }

protected:
    Object();

private:
    ObjectId m_id;
};

/// The process-wide slot table behind handles. Main thread only.
class ObjectRegistry {
public:
    /// The live object with this id, or nullptr.
    static Object* Resolve(ObjectId id)
    {
        auto& slots = Slots();
        if (id.slot >= slots.size()) return nullptr;
        const Slot& s = slots[id.slot];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static std::size_t LiveCount();

private:
    friend class Object;
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    static ObjectId Acquire(Object* object);
    static void Release(ObjectId id);
};

/// A reference that reads as none once its target has been destroyed (its memory freed at
/// the end of the frame in which destruction was requested). Cheap to copy and compare.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : m_id(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) Handle(const Handle<U>& other)
        : Handle(other.Get())
    {}

    /// The target, or nullptr if none was set or it has been destroyed.
    T* Get() const { return static_cast<T*>(ObjectRegistry::Resolve(m_id)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNone() const { return Get() == nullptr; }
    ObjectId Id() const { return m_id; }
    void Reset() { m_id = {}; }

    /// Two handles are equal when they name the same live target, or are both none.
    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

private:
    ObjectId m_id;
};

} // namespace spy
