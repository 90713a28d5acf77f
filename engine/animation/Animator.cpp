/*
 * Advances a single current state through its clip, writes the pose, runs the clip events passed
 * on the way, and moves on to the follow-up state at the end. Play and Restart choose a state and
 * go through Enter, which sets the playhead and poses at once; LateEveryFrame then moves that
 * playhead. Two arrays run in parallel, the authored states and the run-time entries with their
 * bindings, and Refresh must bring them into step before an index is used in both. A serial
 * number, raised by plays and rebuilds, lets the frame update notice that a callback has changed
 * the animator and stop early.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

namespace spy {

SPY_DEFINE_TYPE(AnimatorState)
{
    t.Field<&AnimatorState::name>("name");
    t.Field<&AnimatorState::clip>("clip");
    t.Field<&AnimatorState::speed>("speed");
    t.Field<&AnimatorState::loop>("loop");
    t.Field<&AnimatorState::next>("next");
}

SPY_DEFINE_TYPE(Animator)
{
    t.Field<&Animator::states>("states");
    t.Field<&Animator::defaultState>("defaultState");
    // The cast picks the overload taking only a name, since Play on its own is ambiguous among
    // three.
    t.Operation<static_cast<bool (Animator::*)(std::string_view)>(&Animator::Play)>("Play");
}

namespace {

/// The frame now running, or 0 between frames (a call then belongs to no frame).
std::uint64_t CurrentFrame()
{
    World* world = World::CurrentOrNull();
    return world && world->InFrame() ? world->Time().FrameCount() : 0;
}

} // namespace

std::string Animator::Who() const { return fmt::format("Animator on \"{}\"", Owner().Path()); }

// Entries match by index, not by name. An entry whose clip id is unchanged keeps its binding, so
// calling this before every play costs no rebinding.
void Animator::Refresh()
{
    if (m_runtime.size() != states.size()) {
        m_runtime.resize(states.size());
        // Raising the serial makes an event pass already under way see that its entries were
        // rebuilt.
        ++m_playSerial;
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        Runtime& r = m_runtime[i];
        bool changed = r.clip != states[i].clip.Id();
        if (changed) {
            r.clip = states[i].clip.Id();
            r.binding.Reset();
            ++m_playSerial;
        }
        int next = states[i].next.empty() ? -1 : IndexOf(states[i].next);
        // The warning appears when an entry is first checked or its clip changes, not on every
        // refresh.
        if (next < 0 && !states[i].next.empty() && (changed || !r.nextChecked))
            Log::Warning(fmt::format(
                "{}: state \"{}\" goes to \"{}\", which is not one of its states; it stays on its last frame", Who(),
                states[i].name, states[i].next));
        r.next = next;
        r.nextChecked = true;
    }
    // After the list shrinks, an index past its end means no current state.
    if (m_current >= static_cast<int>(states.size())) m_current = -1;
}

int Animator::IndexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int Animator::DefaultIndex()
{
    if (states.empty()) return -1;
    if (defaultState.empty()) return 0;
    int i = IndexOf(defaultState);
    if (i >= 0) return i;
    Log::Warning(fmt::format("{}: no state \"{}\" to start in; using \"{}\"", Who(), defaultState, states[0].name));
    return 0;
}

float Animator::LengthOf(int index) const
{
    const AnimationClip* c = states[static_cast<std::size_t>(index)].clip.Get();
    return c ? c->Length() : 0.0f;
}

bool Animator::Play(std::string_view state) { return Play(state, -1.0f); }

bool Animator::Play(std::string_view state, float normalizedTime)
{
    Refresh();
    int i = IndexOf(state);
    if (i < 0) {
        Log::Warning(fmt::format("{}: no state \"{}\"", Who(), state));
        return false;
    }
    return Enter(i, normalizedTime);
}

bool Animator::Play(int stateHash)
{
    Refresh();
    int found = -1;
    if (stateHash == 0) {
        found = DefaultIndex();
    } else {
        // The first match wins, so of two states with the same hash the earlier one plays.
        for (std::size_t i = 0; i < states.size() && found < 0; ++i)
            if (StateHash(states[i].name) == stateHash) found = static_cast<int>(i);
    }
    if (found < 0) {
        Log::Warning(fmt::format("{}: no state with hash {}", Who(), stateHash));
        return false;
    }
    return Enter(found, -1.0f);
}

bool Animator::Enter(int index, float normalizedTime)
{
    const AnimatorState& state = states[static_cast<std::size_t>(index)];
    float length = LengthOf(index);
    ++m_playSerial;
    if (normalizedTime < 0.0f || !std::isfinite(normalizedTime)) {
        // The current state keeps its time, loop count and hold here, so playing it again every
        // frame does not restart it. Callers that want a fresh start set m_current to -1 first.
        if (index != m_current) {
            m_time = state.speed < 0.0f ? length : 0.0f;
            m_loops = 0;
            m_holding = false;
            m_eventsFromStart = true;
        }
    } else if (state.loop) {
        // The whole part becomes completed loops and the rest the position: 2.25 on a 4-second
        // clip gives 2 loops and 1 second.
        float whole = std::floor(normalizedTime);
        m_loops = static_cast<int>(whole);
        m_time = (normalizedTime - whole) * length;
        m_holding = false;
        m_eventsFromStart = true;
    } else {
        m_loops = 0;
        m_time = std::min(normalizedTime, 1.0f) * length;
        m_holding = false;
        m_eventsFromStart = true;
    }
    m_current = index;
    // LateEveryFrame compares this with its own frame number and skips the time step on a match,
    // so the pose written below is not advanced before it is shown.
    m_playFrame = CurrentFrame();
    Apply();
    return true;
}

void Animator::Apply()
{
    if (m_current < 0) return;
    const AnimationClip* c = states[static_cast<std::size_t>(m_current)].clip.Get();
    if (!c) return;
    ClipBinding& binding = m_runtime[static_cast<std::size_t>(m_current)].binding;
    // Binding is lazy: it happens on first use, after a Rebind, or when the state has been given
    // another clip.
    if (!binding.IsBoundTo(*c)) binding.Bind(*c, Owner(), Who());
    binding.Sample(m_time);
}

void Animator::Rebind()
{
    ++m_playSerial;
    // Only the current state is bound again right away, by Apply; the others resolve their paths
    // when they next play.
    for (Runtime& r : m_runtime) r.binding.Reset();
    Apply();
}

bool Animator::FireStateEvents(int index, float from, float delta, bool fromStart)
{
    const AnimatorState& state = states[static_cast<std::size_t>(index)];
    const AnimationClip* c = state.clip.Get();
    // With no events there is nothing that could have changed the animator, so the caller may
    // carry on.
    if (!c || c->events.empty()) return true;
    ClipBinding& binding = m_runtime[static_cast<std::size_t>(index)].binding;
    if (!binding.IsBoundTo(*c)) binding.Bind(*c, Owner(), Who());
    return binding.FireAdvance(from, delta, c->Length(), state.loop, fromStart,
                               ClipEventGuard{this, &m_playSerial, m_playSerial});
}

Animator::StateInfo Animator::CurrentStateInfo(int layer) const
{
    if (layer != 0 && !m_warnedLayer) {
        m_warnedLayer = true;
        Log::Warning(fmt::format("{} has one layer; layer {} reads layer 0", Who(), layer));
    }
    StateInfo info;
    // This const method cannot refresh, so it checks the index against the present list itself.
    if (m_current < 0 || m_current >= static_cast<int>(states.size())) return info;
    const AnimatorState& state = states[static_cast<std::size_t>(m_current)];
    info.name = state.name;
    info.hash = StateHash(state.name);
    info.length = LengthOf(m_current);
    if (info.length > 0.0f)
        info.normalizedTime = static_cast<float>(m_loops) + m_time / info.length;
    else
        info.normalizedTime = m_holding ? 1.0f : 0.0f;
    return info;
}

void Animator::Restart()
{
    if (!IsActiveAndEnabled()) return;
    Refresh();
    // Without this, Enter would treat a default state that is already current as a continuation
    // and keep its time.
    m_current = -1;
    int start = DefaultIndex();
    if (start >= 0) Enter(start, -1.0f);
}

void Animator::OnEnable()
{
    Refresh();
    // A state played before the first enable is kept; after the object was inactive for a
    // while, its animation begins again.
    const std::uint32_t activation = Owner().ActivationCount();
    if (m_activation != 0 && activation != m_activation) m_current = -1;
    m_activation = activation;
    if (m_current >= 0) {
        Apply();
        return;
    }
    int start = DefaultIndex();
    if (start >= 0) Enter(start, -1.0f);
}

void Animator::LateEveryFrame()
{
    // Keeps the run-time entries as many as the states, since both are indexed by the same number
    // below.
    if (m_runtime.size() != states.size()) Refresh();
    if (m_current < 0 || m_holding) return;
    const int current = m_current;
    const float speed = states[static_cast<std::size_t>(current)].speed;
    const bool loop = states[static_cast<std::size_t>(current)].loop;
    const float length = LengthOf(current);
    const float before = m_time;
    const bool fromStart = m_eventsFromStart;
    m_eventsFromStart = false;
    GameTime& time = World::Current().Time();
    if (m_playFrame != time.FrameCount()) m_time += time.DeltaTime() * speed;
    // Taken before wrapping, so the event pass gets the full distance travelled, including any
    // crossing of the clip's end.
    const float delta = m_time - before;
    const std::uint32_t serial = m_playSerial;

    if (loop) {
        if (length > 0.0f) {
            // Floor also handles backward play: at -0.5 in a 2-second clip it gives -1, so the
            // loop count drops by one and the time becomes 1.5. The clamp absorbs rounding at the
            // edges.
            float cycles = std::floor(m_time / length);
            m_loops += static_cast<int>(cycles);
            m_time = std::clamp(m_time - cycles * length, 0.0f, length);
        } else {
            m_time = 0.0f;
        }
        Apply();
        if (m_playSerial == serial) FireStateEvents(current, before, delta, fromStart);
        return;
    }

    // Game seconds left over past the end, carried into the next state.
    float overflow = 0.0f;
    bool ended = false;
    if (speed > 0.0f && m_time >= length) {
        // Dividing by speed turns clip seconds back into game seconds: 0.2 past the end at speed 2
        // leaves 0.1. The division is safe from zero because both branches exclude it, and a state
        // at speed 0 never ends.
        overflow = (m_time - length) / speed;
        ended = true;
    } else if (speed < 0.0f && m_time <= 0.0f) {
        overflow = m_time / speed;
        ended = true;
    }
    m_time = std::clamp(m_time, 0.0f, length);
    // The last frame is written even when a next state follows, so that what only this state
    // animates ends where its clip ends.
    Apply();
    // This state's events up to its end run before the next state begins.
    if (m_playSerial != serial || !FireStateEvents(current, before, m_time - before, fromStart)) return;
    // An event pass can succeed and still leave nothing to do: only a state that reached its end
    // goes on.
    if (!ended || m_current != current) return;
    int next = m_runtime[static_cast<std::size_t>(current)].next;
    if (next < 0) {
        m_holding = true;
        return;
    }
    // At most one transition a frame, so states with no length cannot spin.
    const AnimatorState& to = states[static_cast<std::size_t>(next)];
    float toLength = LengthOf(next);
    m_current = next;
    m_loops = 0;
    m_holding = false;
    // The leftover is rescaled by the new state's speed: 0.1 game seconds into a 1-second clip at
    // speed -2 starts at 0.8.
    m_time = (to.speed < 0.0f ? toLength : 0.0f) + overflow * to.speed;
    if (to.loop && toLength > 0.0f) {
        float cycles = std::floor(m_time / toLength);
        m_loops = static_cast<int>(cycles);
        m_time = std::clamp(m_time - cycles * toLength, 0.0f, toLength);
    } else {
        // Leftover time beyond a short non-looping state is dropped; that state's own end is
        // handled next frame.
        m_time = std::clamp(m_time, 0.0f, toLength);
    }
    const float start = to.speed < 0.0f ? toLength : 0.0f;
    const std::uint32_t entered = m_playSerial;
    Apply();
    // The new state's events run from its starting edge, with that edge included, so one placed
    // exactly there is not missed.
    if (m_playSerial == entered) FireStateEvents(next, start, overflow * to.speed, true);
}

} // namespace spy
