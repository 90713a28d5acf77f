/*
 * Plays one clip at a time on the owning object and runs the clip's timed events. Refresh turns
 * the public clip fields into entries, each pairing a clip with its playback state and binding;
 * Play, State and OnEnable call it before they use an index. PlayAt poses the object at once, then
 * LateEveryFrame moves the time on, poses again and runs the events it passed. A serial counter,
 * raised by each play, stop, rebind and list rebuild, tells LateEveryFrame when a call it made has
 * changed the player.
 */
#include "engine/animation/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

namespace spy {

SPY_DEFINE_TYPE(AnimationPlayer)
{
    t.Field<&AnimationPlayer::clips>("clips");
    t.Field<&AnimationPlayer::clip>("clip");
    t.Field<&AnimationPlayer::playAutomatically>("playAutomatically");
    t.Operation<&AnimationPlayer::Play>("Play");
    t.Operation<&AnimationPlayer::Stop>("Stop");
}

namespace {

/// The frame now running, or 0 between frames (a call then belongs to no frame).
std::uint64_t CurrentFrame()
{
    World* world = World::CurrentOrNull();
    return world && world->InFrame() ? world->Time().FrameCount() : 0;
}

} // namespace

std::string AnimationPlayer::Who() const { return fmt::format("AnimationPlayer on \"{}\"", Owner().Path()); }

void AnimationPlayer::Refresh()
{
    // Compare with the entries in place first: unchanged lists (the usual case) cost no allocation.
    bool same = true;
    std::size_t count = 0;
    // Must skip nulls and repeats just as `add` does below, or the lists would never match. With
    // clips A, null, B, A and clip B, both arrive at the entries A, B.
    auto compare = [&](const Handle<AnimationClip>& handle) {
        AnimationClip* c = handle.Get();
        if (!same || !c) return;
        for (std::size_t i = 0; i < count; ++i)
            if (m_entries[i].clip.Get() == c) return;
        if (count >= m_entries.size() || m_entries[count].clip.Get() != c) same = false;
        ++count;
    };
    for (const auto& h : clips) compare(h);
    compare(clip);
    // The count catches a shortened list: entries A, B against A alone match as far as they go,
    // but 1 is not 2.
    if (same && count == m_entries.size()) return;

    // Remembered by pointer because indices shift in the rebuild. If the clip has left the lists,
    // m_playing stays -1.
    AnimationClip* playing = m_playing >= 0 ? m_entries[static_cast<std::size_t>(m_playing)].clip.Get() : nullptr;
    ++m_playSerial;
    std::vector<Entry> old = std::move(m_entries);
    m_entries.clear();
    m_playing = -1;
    auto add = [&](const Handle<AnimationClip>& handle) {
        AnimationClip* c = handle.Get();
        if (!c) return;
        for (const Entry& e : m_entries)
            if (e.clip.Get() == c) return;
        auto kept = std::find_if(old.begin(), old.end(), [&](const Entry& e) { return e.clip.Get() == c; });
        if (kept != old.end()) {
            // A clip that stays keeps its time, speed and binding, even at a new index.
            m_entries.push_back(std::move(*kept));
        } else {
            Entry made;
            made.clip = c;
            made.state.length = c->Length();
            m_entries.push_back(std::move(made));
        }
        if (c == playing) m_playing = static_cast<int>(m_entries.size() - 1);
    };
    for (const auto& h : clips) add(h);
    add(clip);

    for (std::size_t i = 0; i < m_entries.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (m_entries[i].clip->Name() == m_entries[j].clip->Name()) {
                Log::Warning(fmt::format("{}: two clips are named \"{}\"; the name plays \"{}\"", Who(),
                                         m_entries[i].clip->Name(), m_entries[j].clip->Path()));
                break;
            }
}

int AnimationPlayer::IndexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const AnimationClip* c = m_entries[i].clip.Get();
        if (c && c->Name() == name) return static_cast<int>(i);
    }
    return -1;
}

// The result points into m_entries, so it is valid only until a Refresh rebuilds the list.
AnimationState* AnimationPlayer::State(std::string_view name)
{
    Refresh();
    int i = IndexOf(name);
    if (i < 0) return nullptr;
    Entry& e = m_entries[static_cast<std::size_t>(i)];
    e.state.length = e.clip->Length();
    return &e.state;
}

bool AnimationPlayer::Play(std::string_view name)
{
    Refresh();
    int i = IndexOf(name);
    if (i < 0) {
        Log::Warning(fmt::format("{}: no clip named \"{}\"", Who(), name));
        return false;
    }
    return PlayAt(i);
}

bool AnimationPlayer::PlayAt(int index)
{
    Entry& e = m_entries[static_cast<std::size_t>(index)];
    AnimationClip* c = e.clip.Get();
    if (!c) return false;
    if (m_playing >= 0 && m_playing != index) m_entries[static_cast<std::size_t>(m_playing)].state.enabled = false;
    AnimationState& s = e.state;
    s.length = c->Length();
    bool startsOver = m_playing != index;
    // A one-shot clip already at its end rewinds: length 2 and time 2 restart at 0, or at speed
    // -1, time 0 restarts at 2. Stopped midway, it resumes from there.
    if (!c->loop) {
        if (s.speed > 0.0f && s.time >= s.length) {
            s.time = 0.0f;
            startsOver = true;
        } else if (s.speed < 0.0f && s.time <= 0.0f) {
            s.time = s.length;
            startsOver = true;
        }
    }
    s.enabled = true;
    m_playing = index;
    ++m_playSerial;
    if (startsOver) m_eventsFromStart = true;
    // LateEveryFrame adds no time in this frame, so the starting pose is shown before the clip
    // moves.
    m_playFrame = CurrentFrame();
    Apply(e);
    return true;
}

// Leaves the state's time alone, so a later Play can resume.
void AnimationPlayer::Stop()
{
    if (m_playing >= 0 && static_cast<std::size_t>(m_playing) < m_entries.size())
        m_entries[static_cast<std::size_t>(m_playing)].state.enabled = false;
    m_playing = -1;
    m_eventsFromStart = false;
    ++m_playSerial;
}

// Only the playing clip is bound again here; the others wait for their next Apply.
void AnimationPlayer::Rebind()
{
    ++m_playSerial;
    for (Entry& e : m_entries) e.binding.Reset();
    if (m_playing >= 0) Apply(m_entries[static_cast<std::size_t>(m_playing)]);
}

void AnimationPlayer::Apply(Entry& entry)
{
    AnimationClip* c = entry.clip.Get();
    if (!c) return;
    AnimationState& s = entry.state;
    if (!std::isfinite(s.time)) s.time = 0.0f;
    // With length 2, time 5 becomes 1 and -0.5 becomes 1.5. A zero length takes the other branch,
    // since fmod by 0 gives NaN.
    if (c->loop && s.length > 0.0f) {
        s.time = std::fmod(s.time, s.length);
        if (s.time < 0.0f) s.time += s.length;
    } else {
        s.time = std::clamp(s.time, 0.0f, s.length);
    }
    if (!entry.binding.IsBoundTo(*c)) entry.binding.Bind(*c, Owner(), Who());
    entry.binding.Sample(s.time);
}

void AnimationPlayer::OnEnable()
{
    Refresh();
    // A clip still playing when the component was disabled carries on from its time, ahead of
    // playAutomatically.
    if (m_playing >= 0) {
        Apply(m_entries[static_cast<std::size_t>(m_playing)]);
        return;
    }
    if (!playAutomatically || !clip) return;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].clip == clip) {
            PlayAt(static_cast<int>(i));
            return;
        }
}

void AnimationPlayer::LateEveryFrame()
{
    if (m_playing < 0) return;
    const int playing = m_playing;
    Entry& e = m_entries[static_cast<std::size_t>(playing)];
    AnimationClip* c = e.clip.Get();
    if (!c) {
        Stop();
        return;
    }
    AnimationState& s = e.state;
    s.length = c->Length();
    const float before = s.time;
    const bool fromStart = m_eventsFromStart;
    // Cleared before Apply, so that a Play made during the pose can set it again.
    m_eventsFromStart = false;
    GameTime& time = World::Current().Time();
    if (m_playFrame != time.FrameCount()) s.time += time.DeltaTime() * s.speed;
    // Taken before Apply wraps the time: from 1.9 to 2.2 in a clip of length 2 is 0.3, not the
    // -1.7 seen after wrapping.
    const float delta = s.time - before;
    bool finished = !c->loop && ((s.speed > 0.0f && s.time >= s.length) || (s.speed < 0.0f && s.time <= 0.0f));
    const std::uint32_t serial = m_playSerial;
    Apply(e);
    // The pose may have run hooks (an "active" key) that played another clip or stopped this one.
    if (m_playing != playing || m_playSerial != serial) return;
    if (e.binding.HasEvents())
        e.binding.FireAdvance(before, delta, s.length, c->loop, fromStart, ClipEventGuard{this, &m_playSerial, serial});
    // An event that played, stopped or rebuilt the player has the last word (and `e` may be gone).
    if (m_playSerial != serial) return;
    // Stops only after the events have run, so those at the clip's very end are not lost.
    if (finished && m_playing == playing) Stop();
}

} // namespace spy
