#include "engine/core/Component.h"

#include "engine/core/ComponentPool.h"
#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

#include <fmt/format.h>

namespace spy {

SPY_DEFINE_TYPE(Component) {}

Component::~Component()
{
    // The world may already be gone when a component dies, so unregistering is conditional.
    if (World* world = World::CurrentOrNull()) world->Unregister(*this);
}

void Component::operator delete(Component* component, std::destroying_delete_t)
{
    const bool pooled = component->m_pooled;
    // The object's own start, which differs from the component's when it has another base first.
    void* memory = dynamic_cast<void*>(component);
    component->~Component();
    if (pooled)
        ComponentPool::Free(memory);
    else
        ::operator delete(memory);
}

const std::string& Component::Name() const { return m_owner->Name(); }

void Component::SetEnabled(bool enabled)
{
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    World::Current().ComponentEnabledChanged(*this);
}

bool Component::IsDestroying() const { return m_destroying; }

RoutineHandle Component::StartRoutine(FrameRoutine routine)
{
    if (!routine.IsValid()) return {};
    // m_enabled is not consulted: a disabled component on an active object can still start
    // routines.
    if (!m_owner->IsActiveInHierarchy() || m_destroying) {
        Log::Warning(fmt::format("{} on \"{}\" cannot start a frame routine: the object is not active", GetType().name,
                                 m_owner->Name()));
        return {};
    }
    return World::Current().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle routine) { World::Current().Routines().Stop(routine); }

void Component::StopAllRoutines() { World::Current().Routines().StopAll(*this); }

void Component::CallLater(std::string_view operation, float seconds)
{
    const OperationInfo* op = GetType().FindOperation(operation);
    // The scheduler invokes the operation with an empty OpArg, so one that takes an argument is
    // refused here.
    if (!op || op->arg != ArgKind::None) {
        Log::Error(fmt::format("{} has no operation \"{}\" without argument to call later", GetType().name, operation));
        return;
    }
    World::Current().Routines().CallLater(*this, *op, seconds);
}

void Component::CancelCalls(std::string_view operation)
{
    // A null operation makes the scheduler match every call of this component.
    if (operation.empty()) {
        World::Current().Routines().CancelCalls(*this, nullptr);
        return;
    }
    if (const OperationInfo* op = GetType().FindOperation(operation))
        World::Current().Routines().CancelCalls(*this, op);
}

bool Component::HasPendingCall(std::string_view operation) const
{
    const OperationInfo* op = GetType().FindOperation(operation);
    return op && World::Current().Routines().HasPendingCall(*this, *op);
}

} // namespace spy
