/*
 * Keeps the table that turns an ObjectId back into a live object. Construction takes a slot,
 * reusing the most recently freed one first, and destruction clears it and raises its generation.
 * An old id then fails the generation comparison even when its slot holds a new object.
 */
#include "engine/core/Object.h"

#include "engine/core/Assert.h"

namespace spy {
namespace {
std::vector<std::uint32_t>& FreeSlots()
{
    static std::vector<std::uint32_t> free;
    return free;
}
std::size_t g_live = 0;
} // namespace

std::vector<ObjectRegistry::Slot>& ObjectRegistry::Slots()
{
    // Slot 0 is never handed out, so a zero-initialised id can never resolve.
    static std::vector<Slot> slots(1);
    return slots;
}

ObjectId ObjectRegistry::Acquire(Object* object)
{
    auto& slots = Slots();
    auto& free = FreeSlots();
    std::uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].object = object;
    ++g_live;
    return ObjectId{index, slots[index].generation};
}

void ObjectRegistry::Release(ObjectId id)
{
    auto& slots = Slots();
    SPY_ASSERT(id.slot < slots.size() && slots[id.slot].generation == id.generation);
    Slot& s = slots[id.slot];
    s.object = nullptr;
    // Generation 0 means "none", so wrap past it.
    if (++s.generation == 0) s.generation = 1;
    // Once id {3, 1} is released, slot 3 stands at generation 2 and its next object gets {3, 2},
    // which {3, 1} does not match.
    FreeSlots().push_back(id.slot);
    --g_live;
}

std::size_t ObjectRegistry::LiveCount() { return g_live; }

Object::Object() : m_id(ObjectRegistry::Acquire(this)) {}

Object::~Object() { ObjectRegistry::Release(m_id); }

} // namespace spy
