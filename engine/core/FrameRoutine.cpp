#include "engine/core/FrameRoutine.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/GameTime.h"
#include "engine/core/TypeInfo.h"

namespace spy {
namespace {
// Waits are given in float seconds and frames last float seconds, so a wait of 0.3 s at 0.1 s
// per frame would otherwise miss its third frame by a rounding error. A millionth of the wait
// (at least a microsecond) is far below any frame's length, so no wait ever ends a frame early.
bool Reached(double elapsed, double seconds) { return elapsed + std::max(1e-6, seconds * 1e-6) >= seconds; }
} // namespace

std::coroutine_handle<> FrameRoutine::promise_type::FinalAwaiter::await_suspend(CoroutineHandle self) noexcept
{
    promise_type& p = self.promise();
    if (p.continuation) {
        // A nested routine hands control back to the routine that awaited it, which then
        // destroys this frame when its co_await expression ends.
        RoutineScheduler::Current().SetLeaf(p.slot, p.continuation);
        return p.continuation;
    }
    // A root routine is only flagged here. The no-op handle returns control to Resume, which sees
    // the flag and finalises the slot.
    RoutineScheduler::Current().MarkFinished(p.slot);
    return std::noop_coroutine();
}

// The child takes over the parent's slot number, so its waits are recorded in the same slot.
// Returning its handle starts it at once in place of the parent, which its final suspend later
// resumes through the continuation.
std::coroutine_handle<> FrameRoutine::await_suspend(CoroutineHandle parent) noexcept
{
    promise_type& child = m_handle.promise();
    child.slot = parent.promise().slot;
    child.continuation = parent;
    RoutineScheduler::Current().SetLeaf(child.slot, m_handle);
    return m_handle;
}

bool RoutineHandle::IsRunning() const
{
    const RoutineScheduler* scheduler = RoutineScheduler::CurrentOrNull();
    return scheduler && scheduler->IsRunning(*this);
}

void RoutineHandle::await_suspend(FrameRoutine::CoroutineHandle waiter) const noexcept
{
    RoutineScheduler::Current().WaitRoutine(waiter, *this);
}

void detail::WaitForCondition(FrameRoutine::CoroutineHandle waiter, bool (*check)(void*), void* data) noexcept
{
    RoutineScheduler::Current().WaitCondition(waiter, check, data);
}

RoutineScheduler::RoutineScheduler(const GameTime& time) : m_time(time)
{
    SPY_ASSERT_MSG(!s_current, "one world at a time");
    s_current = this;
    m_slots.reserve(64);
    m_links.reserve(64);
    m_order.reserve(64);
}

RoutineScheduler::~RoutineScheduler()
{
    Clear();
    s_current = nullptr;
}

void RoutineScheduler::NoLiveWorld()
{
    SPY_ASSERT_MSG(false, "no live world");
    std::abort();
}

void RoutineScheduler::WaitedUnstarted()
{
    SPY_ASSERT_MSG(false, "a frame routine waited without being started");
    std::abort();
}

RoutineHandle RoutineScheduler::Start(Component& owner, FrameRoutine routine)
{
    if (!routine.IsValid()) return {};
    std::uint32_t index;
    if (!m_freeSlots.empty()) {
        index = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
        m_links.emplace_back();
    }
    Slot& s = m_slots[index];
    Links& l = m_links[index];
    l.root = routine.Release();
    s.leaf = l.root;
    l.root.promise().slot = index;
    l.owner = &owner;
    s.wait = Wait::None;
    l.firstWaiter = {};
    l.nextWaiter = {};
    s.inUse = true;
    s.running = false;
    s.finished = false;
    s.stopRequested = false;
    ++owner.m_routineCount;
    ++m_running;
    RoutineHandle handle(index, s.generation);
    m_order.push_back(handle);
    Resume(index);
    return handle;
}

bool RoutineScheduler::IsRunning(RoutineHandle routine) const
{
    // A default handle names slot 0 but has generation 0, which no slot ever holds, so it reads as
    // not running.
    if (routine.m_slot >= m_slots.size()) return false;
    const Slot& s = m_slots[routine.m_slot];
    return s.inUse && s.generation == routine.m_generation && !s.finished && !s.stopRequested;
}

void RoutineScheduler::Stop(RoutineHandle routine)
{
    if (!IsRunning(routine)) return;
    Slot& s = m_slots[routine.m_slot];
    s.stopRequested = true;
    // A routine that is on the resume stack is finalised once it suspends.
    if (!s.running) Finalize(routine.m_slot);
}

void RoutineScheduler::StopAll(Component& owner)
{
    if (owner.m_routineCount == 0) return;
    // Mark first, so a stopped routine's waiters that belong to the same owner are not woken.
    std::size_t n = m_slots.size();
    for (std::size_t i = 0; i < n; ++i) {
        Slot& s = m_slots[i];
        if (s.inUse && m_links[i].owner == &owner && !s.finished) s.stopRequested = true;
    }
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& s = m_slots[i];
        if (s.inUse && m_links[i].owner == &owner && s.stopRequested && !s.running)
            Finalize(static_cast<std::uint32_t>(i));
    }
}

void RoutineScheduler::Resume(std::uint32_t index)
{
    FrameRoutine::CoroutineHandle leaf;
    {
        Slot& s = m_slots[index];
        // The old wait is cleared before resuming, since the next co_await writes a new one. The
        // running flag keeps Stop from destroying a coroutine that is still executing.
        s.wait = Wait::None;
        s.running = true;
        leaf = s.leaf;
    }
    leaf.resume();
    // The slot table may have grown while the routine ran.
    Slot& s = m_slots[index];
    s.running = false;
    if (s.finished || s.stopRequested) Finalize(index);
}

void RoutineScheduler::Finalize(std::uint32_t index)
{
    FrameRoutine::CoroutineHandle root;
    RoutineHandle waiter;
    RoutineHandle self;
    Component* owner;
    if (m_slots[index].wait == Wait::Routine) Unlink(index);
    {
        Slot& s = m_slots[index];
        Links& l = m_links[index];
        SPY_ASSERT(s.inUse && !s.running);
        self = RoutineHandle(index, s.generation);
        root = l.root;
        waiter = l.firstWaiter;
        owner = l.owner;
        l.root = {};
        s.leaf = {};
        l.owner = nullptr;
        s.wait = Wait::None;
        l.firstWaiter = {};
        s.finished = true;
        // Bumping the generation now makes every handle read as ended before any destructor
        // or waiter runs.
        if (++s.generation == 0) s.generation = 1;
    }
    --owner->m_routineCount;
    --m_running;
    // Destroying the root also destroys every nested routine it was awaiting.
    root.destroy();
    m_slots[index].inUse = false;
    m_freeSlots.push_back(index);

    // The awaited routine ended (or was stopped): its waiters resume in this same frame.
    while (waiter.m_slot < m_slots.size() && waiter.m_generation != 0) {
        Slot& w = m_slots[waiter.m_slot];
        Links& wl = m_links[waiter.m_slot];
        RoutineHandle next = wl.nextWaiter;
        if (w.inUse && w.generation == waiter.m_generation && w.wait == Wait::Routine && wl.awaited == self &&
            !w.stopRequested && !w.running) {
            wl.nextWaiter = {};
            Resume(waiter.m_slot);
        }
        waiter = next;
    }
}

void RoutineScheduler::Unlink(std::uint32_t index)
{
    Links& s = m_links[index];
    RoutineHandle me(index, m_slots[index].generation);
    RoutineHandle target = s.awaited;
    if (target.m_slot >= m_slots.size()) return;
    const Slot& t = m_slots[target.m_slot];
    Links& tl = m_links[target.m_slot];
    if (!t.inUse || t.generation != target.m_generation) return;
    if (tl.firstWaiter == me) {
        tl.firstWaiter = s.nextWaiter;
    } else {
        for (RoutineHandle h = tl.firstWaiter; h.m_generation != 0;) {
            Links& w = m_links[h.m_slot];
            if (w.nextWaiter == me) {
                w.nextWaiter = s.nextWaiter;
                break;
            }
            h = w.nextWaiter;
        }
    }
    s.nextWaiter = {};
}

void RoutineScheduler::SetLeaf(std::uint32_t slot, FrameRoutine::CoroutineHandle leaf)
{
    SPY_ASSERT(slot < m_slots.size());
    m_slots[slot].leaf = leaf;
}

void RoutineScheduler::MarkFinished(std::uint32_t slot)
{
    SPY_ASSERT(slot < m_slots.size());
    m_slots[slot].finished = true;
}

void RoutineScheduler::WaitCondition(FrameRoutine::CoroutineHandle leaf, bool (*check)(void*), void* data)
{
    Links& l = m_links[BeginWait(leaf, Wait::Condition)];
    l.check = check;
    l.checkData = data;
}

void RoutineScheduler::WaitRoutine(FrameRoutine::CoroutineHandle leaf, RoutineHandle target)
{
    const std::uint32_t index = BeginWait(leaf, Wait::Routine);
    Links& l = m_links[index];
    l.awaited = target;
    Links& t = m_links[target.m_slot];
    l.nextWaiter = t.firstWaiter;
    t.firstWaiter = RoutineHandle(index, m_slots[index].generation);
}

void RoutineScheduler::RunPhase()
{
    const std::uint64_t frame = m_time.FrameCount();
    const double now = m_time.Time();
    std::size_t dead = 0;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        const RoutineHandle h = m_order[i];
        Slot* s = &m_slots[h.m_slot];
        if (!s->inUse || s->generation != h.m_generation) {
            ++dead;
            continue;
        }
        if (s->running || s->stopRequested || s->waitFrame >= frame) continue;
        // The commonest wait first; the others are rarer and dearer anyway.
        if (s->wait != Wait::NextFrame) {
            bool ready = false;
            if (s->wait == Wait::Seconds) {
                ready = Reached(now - m_links[h.m_slot].waitStart, s->waitSeconds);
            } else if (s->wait == Wait::Condition) {
                const Links& l = m_links[h.m_slot];
                ready = l.check(l.checkData);
            }
            if (!ready) continue;
            // A condition may have started routines and so moved the table.
            s = &m_slots[h.m_slot];
        }
        // Resume(), inline: this is the loop every waiting routine costs each frame.
        s->wait = Wait::None;
        s->running = true;
        s->leaf.resume();
        // The slot table may have grown while the routine ran.
        s = &m_slots[h.m_slot];
        s->running = false;
        if (s->finished || s->stopRequested) Finalize(h.m_slot);
    }

    // Delayed calls scheduled while firing have this frame's number and wait for a later phase.
    std::size_t fired = 0;
    for (std::size_t i = 0; i < m_calls.size(); ++i) {
        DelayedCall& c = m_calls[i];
        if (c.cancelled) {
            ++fired;
            continue;
        }
        if (c.frame >= frame || !Reached(now - c.start, c.seconds)) continue;
        c.cancelled = true;
        ++fired;
        ObjectId target = c.target;
        const OperationInfo* op = c.operation;
        if (Object* o = ObjectRegistry::Resolve(target)) op->invoke(o, OpArg{});
    }
    if (fired) std::erase_if(m_calls, [](const DelayedCall& c) { return c.cancelled; });

    if (dead > 0 && dead * 2 >= m_order.size()) {
        std::erase_if(m_order, [this](RoutineHandle h) {
            const Slot& s = m_slots[h.m_slot];
            return !s.inUse || s.generation != h.m_generation;
        });
    }
}

void RoutineScheduler::CallLater(Component& target, const OperationInfo& operation, float seconds)
{
    m_calls.push_back(DelayedCall{target.Id(), &operation, m_time.FrameCount(), m_time.Time(), seconds, false});
}

void RoutineScheduler::CancelCalls(const Component& target, const OperationInfo* operation)
{
    // Entries are only marked, since an operation fired by RunPhase may cancel calls while that
    // loop is walking m_calls. RunPhase erases them afterwards.
    for (DelayedCall& c : m_calls)
        if (c.target == target.Id() && (!operation || c.operation == operation)) c.cancelled = true;
}

bool RoutineScheduler::HasPendingCall(const Component& target, const OperationInfo& operation) const
{
    for (const DelayedCall& c : m_calls)
        if (!c.cancelled && c.target == target.Id() && c.operation == &operation) return true;
    return false;
}

void RoutineScheduler::Clear()
{
    // All routines are marked before the first is finalised, so that none is woken by the end of
    // another it was waiting for.
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& s = m_slots[i];
        if (s.inUse && !s.finished) s.stopRequested = true;
    }
    // Routines still on the resume stack are passed over here; Resume finalises them once they
    // suspend.
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].inUse && !m_slots[i].running) Finalize(static_cast<std::uint32_t>(i));
    m_calls.clear();
}

} // namespace spy
