#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Component.h"

namespace spy {

/// One state of an Animator: a clip, how it plays and where it goes when it ends.
struct AnimatorState {
    SPY_RECORD(AnimatorState)
    /// The name Play() and `next` use.
    std::string name;
    Handle<AnimationClip> clip;
    /// Clip seconds per second of scaled game time; negative plays backwards. Default 1.
    float speed = 1.0f;
    /// Wraps to the start at the end; default false. (The clip's own `loop` is not used here.)
    bool loop = false;
    /// The state to go to when this non-looping state ends; empty (the default) stays on the
    /// last frame.
    std::string next;
};

/// State-machine animator: plays one of its states at a time on its object and the objects
/// below it, and moves to a state's `next` when it ends. Advances in LateEveryFrame (after
/// every EveryFrame hook and routine) by the scaled frame time × the state's speed. Disabling
/// the component pauses it; enabling it starts the default state, or continues the current one.
/// An object that is activated again starts over: its animator enters the default state from
/// the beginning when it is next enabled.
/// A state's clip events run after the pose of the frame in which the playhead reaches them.
class Animator : public Component {
    SPY_TYPE(Animator, Component)

    /// The states; Play and `next` find them by name.
    std::vector<AnimatorState> states;
    /// The state entered when the animator is first enabled; empty (the default) is the first state.
    std::string defaultState;

    /// What CurrentStateInfo reports; all zero and empty while there is no current state.
    struct StateInfo {
        /// The state's name.
        std::string name;
        /// StateHash(name).
        int hash = 0;
        /// The state's clip length, seconds.
        float length = 0.0f;
        /// 0 at the start, 1 at the end; looping states add one per completed loop.
        float normalizedTime = 0.0f;
    };

    /// The stable 32-bit hash of a state name (FNV-1a) that Play(int) takes; 0 is kept for
    /// "the default state".
    static constexpr int StateHash(std::string_view name)
    {
        std::uint32_t h = 2166136261u;
        for (char ch : name) {
            h ^= static_cast<std::uint8_t>(ch);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    /// Enters the named state and applies its pose at once; the frame it is called in shows that
    /// pose. Starts from the beginning (the end for a negative speed) when it is another state,
    /// and continues when it is the current one.
    bool Play(std::string_view state);
    /// The same at a normalized time: 0 the start, 1 the end (clamped; looping states wrap).
    /// A negative time behaves like Play(state). An unknown state logs a warning and returns false.
    bool Play(std::string_view state, float normalizedTime);
    /// Play by StateHash(name); 0 plays the default state.
    bool Play(int stateHash);
    /// The current state. There is one layer: another layer number reads layer 0 and logs a
    /// warning, once.
    StateInfo CurrentStateInfo(int layer = 0) const;
    /// Resolves the states' object paths again, for objects created since they were first played.
    void Rebind();
    /// Enters the default state from its beginning, as the animator of an object just made from
    /// its blueprint does when first enabled; for objects that are kept and used as new ones.
    /// Does nothing while the animator is disabled or its object inactive.
    void Restart();

protected:
    void OnEnable() override;
    void LateEveryFrame() override;

private:
    /// Run-time data per entry of `states`.
    struct Runtime {
        ObjectId clip;
        /// Index of the `next` state; -1 for none.
        int next = -1;
        /// Whether a `next` that names no state has been reported.
        bool nextChecked = false;
        ClipBinding binding;
    };

    /// Rebuilds the run-time data when `states` changed; looks up the `next` names.
    void Refresh();
    int IndexOf(std::string_view name) const;
    int DefaultIndex();
    bool Enter(int index, float normalizedTime);
    void Apply();
    /// Runs the events of state `index` met by a move of `delta` seconds from `from`; false when
    /// an event's call played, stopped or rebuilt the animator or turned it off.
    bool FireStateEvents(int index, float from, float delta, bool fromStart);
    float LengthOf(int index) const;
    std::string Who() const;

    std::vector<Runtime> m_runtime;
    int m_current = -1;
    /// Seconds into the current state's clip, 0..length.
    float m_time = 0.0f;
    /// Loops completed by a looping state.
    int m_loops = 0;
    /// A non-looping state without `next` has reached its end and holds its last frame.
    bool m_holding = false;
    /// The frame in which Play was last called, so that frame shows the first pose; 0 for none.
    std::uint64_t m_playFrame = 0;
    /// Counts plays and rebuilt run-time data, so clip events can tell their call changed them.
    std::uint32_t m_playSerial = 0;
    /// The next advance runs events at the time it starts from too (a play starts there).
    bool m_eventsFromStart = false;
    mutable bool m_warnedLayer = false;
    /// The owner's activation count at the last enable; 0 before the first.
    std::uint32_t m_activation = 0;
};

} // namespace spy
