#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "engine/core/GameTime.h"
#include "engine/core/Object.h"

namespace spy {

class Component;
struct OperationInfo;

/// The return type of a frame routine: a coroutine that runs across frames.
///
///     FrameRoutine Blink(float seconds) {
///         co_await WaitSeconds{seconds};
///         co_await NextFrame{};
///         co_await WaitUntil{[this] { return ready; }};
///         co_await OtherRoutine();            // runs it nested, resumes when it ends
///         co_await StartRoutine(Other());     // waits for a routine started separately
///     }
///
/// A FrameRoutine does nothing until it is started with Component::StartRoutine or awaited
/// inside another routine. Dropping one that was never started destroys it unrun.
class FrameRoutine {
public:
    struct promise_type;
    using CoroutineHandle = std::coroutine_handle<promise_type>;

    struct promise_type {
        std::uint32_t slot = 0xffffffffu;
        CoroutineHandle continuation{};

        FrameRoutine get_return_object() noexcept { return FrameRoutine(CoroutineHandle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(CoroutineHandle self) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // Game code throws nothing; an escaping exception is a broken invariant.
        void unhandled_exception() noexcept { std::terminate(); }
    };

    FrameRoutine() = default;
    FrameRoutine(FrameRoutine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    FrameRoutine& operator=(FrameRoutine&& other) noexcept
    {
        if (this != &other) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~FrameRoutine()
    {
        if (m_handle) m_handle.destroy();
    }

    bool IsValid() const { return static_cast<bool>(m_handle); }

    // Awaiting a routine inside another runs it nested, in the same frame, as part of the outer one.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    std::coroutine_handle<> await_suspend(CoroutineHandle parent) noexcept;
    void await_resume() const noexcept {}

    CoroutineHandle Release() { return std::exchange(m_handle, {}); }

private:
    explicit FrameRoutine(CoroutineHandle handle) : m_handle(handle) {}
    CoroutineHandle m_handle;
};

/// A started routine. Reads as not running once the routine has ended or was stopped.
/// Awaiting it inside a routine waits until it ends; the waiter resumes in that same frame.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const RoutineHandle&) const = default;

    bool await_ready() const noexcept { return !IsRunning(); }
    void await_suspend(FrameRoutine::CoroutineHandle waiter) const noexcept;
    void await_resume() const noexcept {}

private:
    friend class RoutineScheduler;
    RoutineHandle(std::uint32_t slot, std::uint32_t generation) : m_slot(slot), m_generation(generation) {}
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
};

/// Resumes in the next frame's routine phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(FrameRoutine::CoroutineHandle waiter) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes in the first routine phase at which `seconds` of scaled game time have passed since
/// the wait began; 0 or less still waits one frame.
struct WaitSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(FrameRoutine::CoroutineHandle waiter) const noexcept;
    void await_resume() const noexcept {}
};

namespace detail {
void WaitForCondition(FrameRoutine::CoroutineHandle waiter, bool (*check)(void*), void* data) noexcept;
}

/// Resumes in the first routine phase, from the next frame on, in which `condition()` is true.
template <class Condition>
struct WaitUntil {
    Condition condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameRoutine::CoroutineHandle waiter) noexcept
    {
        detail::WaitForCondition(waiter, &Check, &condition);
    }
    void await_resume() const noexcept {}
    static bool Check(void* data) { return (*static_cast<Condition*>(data))(); }
};
template <class Condition>
WaitUntil(Condition) -> WaitUntil<Condition>;

/// Runs frame routines and delayed calls for one world. Main thread only.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const GameTime& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// The scheduler of the live world; routines reach it through their awaiters.
    static RoutineScheduler& Current()
    {
        if (!s_current) NoLiveWorld();
        return *s_current;
    }
    static RoutineScheduler* CurrentOrNull() { return s_current; }

    RoutineHandle Start(Component& owner, FrameRoutine routine);
    void Stop(RoutineHandle routine);
    void StopAll(Component& owner);
    bool IsRunning(RoutineHandle routine) const;
    /// Routines started and not yet ended.
    std::size_t RunningCount() const { return m_running; }

    /// Resumes every routine whose wait is over, then fires the delayed calls that are due.
    void RunPhase();

    void CallLater(Component& target, const OperationInfo& operation, float seconds);
    /// `operation` nullptr cancels all of the target's calls.
    void CancelCalls(const Component& target, const OperationInfo* operation);
    bool HasPendingCall(const Component& target, const OperationInfo& operation) const;
    /// Stops the routines of every live component and drops every delayed call.
    void Clear();

    // Used by the awaiters. The two common waits are inline: a routine that waits every frame
    // pays for its resume, not for calls into the scheduler.
    void WaitNextFrame(FrameRoutine::CoroutineHandle leaf) { (void)BeginWait(leaf, Wait::NextFrame); }
    void WaitSeconds(FrameRoutine::CoroutineHandle leaf, float seconds)
    {
        const std::uint32_t index = BeginWait(leaf, Wait::Seconds);
        m_slots[index].waitSeconds = seconds;
        m_links[index].waitStart = m_time.Time();
    }
    void WaitCondition(FrameRoutine::CoroutineHandle leaf, bool (*check)(void*), void* data);
    void WaitRoutine(FrameRoutine::CoroutineHandle leaf, RoutineHandle target);
    void SetLeaf(std::uint32_t slot, FrameRoutine::CoroutineHandle leaf);
    void MarkFinished(std::uint32_t slot);

private:
    enum class Wait : std::uint8_t { None, NextFrame, Seconds, Condition, Routine };

    // What the routine phase reads for every routine, kept to 32 bytes and apart from the rest
    // so that a phase over many routines walks little memory.
    struct Slot {
        FrameRoutine::CoroutineHandle leaf{};
        std::uint64_t waitFrame = 0;
        std::uint32_t generation = 1;
        Wait wait = Wait::None;
        bool inUse = false;
        bool running = false;
        bool finished = false;
        bool stopRequested = false;
        float waitSeconds = 0.0f;
    };
    // The rest of a routine's state: its owner, its root frame, when a timed wait began, a
    // condition, who waits for whom.
    struct Links {
        FrameRoutine::CoroutineHandle root{};
        Component* owner = nullptr;
        double waitStart = 0.0;
        bool (*check)(void*) = nullptr;
        void* checkData = nullptr;
        RoutineHandle awaited{};
        // Routines waiting for this one, chained through their nextWaiter.
        RoutineHandle firstWaiter{};
        RoutineHandle nextWaiter{};
    };

    struct DelayedCall {
        ObjectId target;
        const OperationInfo* operation = nullptr;
        std::uint64_t frame = 0;
        double start = 0.0;
        double seconds = 0.0;
        bool cancelled = false;
    };

    [[noreturn]] static void NoLiveWorld();
    [[noreturn]] static void WaitedUnstarted();
    std::uint32_t BeginWait(FrameRoutine::CoroutineHandle leaf, Wait kind)
    {
        const std::uint32_t index = leaf.promise().slot;
        if (index >= m_slots.size()) WaitedUnstarted();
        Slot& s = m_slots[index];
        s.leaf = leaf;
        s.wait = kind;
        s.waitFrame = m_time.FrameCount();
        return index;
    }
    void Resume(std::uint32_t slot);
    void Finalize(std::uint32_t slot);
    // Takes a routine that waits for another out of that one's waiter chain.
    void Unlink(std::uint32_t slot);

    static inline RoutineScheduler* s_current = nullptr;
    const GameTime& m_time;
    std::vector<Slot> m_slots;
    std::vector<Links> m_links;
    std::vector<std::uint32_t> m_freeSlots;
    // Started routines in start order; entries of ended routines are dropped lazily.
    std::vector<RoutineHandle> m_order;
    std::size_t m_running = 0;
    std::vector<DelayedCall> m_calls;
};

void NextFrame::await_suspend(FrameRoutine::CoroutineHandle waiter) const noexcept
{
    RoutineScheduler::Current().WaitNextFrame(waiter);
}

void WaitSeconds::await_suspend(FrameRoutine::CoroutineHandle waiter) const noexcept
{
    RoutineScheduler::Current().WaitSeconds(waiter, seconds);
}

} // namespace spy
