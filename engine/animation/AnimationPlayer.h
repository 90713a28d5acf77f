#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Component.h"

namespace spy {

/// Playback of one of an AnimationPlayer's clips; callers may change speed and time.
struct AnimationState {
    /// The clip's length, seconds.
    float length = 0.0f;
    /// Clip seconds per second of scaled game time; negative plays backwards. Default 1.
    float speed = 1.0f;
    /// Position in the clip, seconds; 0..length.
    float time = 0.0f;
    /// True while this clip is the one playing.
    bool enabled = false;
};

/// Clip-based animation player with named clips. Plays one clip at a time on its object and
/// the objects below it; a clip is named by AnimationClip::Name(). Advances in LateEveryFrame
/// (after every EveryFrame hook and routine) by the scaled frame time × the state's speed.
/// Disabling the component pauses playback; enabling it continues, or plays the default clip.
/// A clip's events run after the pose of the frame in which the playhead reaches them.
class AnimationPlayer : public Component {
    SPY_TYPE(AnimationPlayer, Component)

    /// The clips this player can play by name.
    std::vector<Handle<AnimationClip>> clips;
    /// The default clip; playable by name too, even when not in `clips`.
    Handle<AnimationClip> clip;
    /// Plays the default clip whenever the component is enabled and nothing is playing; default true.
    bool playAutomatically = true;

    /// Makes the named clip the playing one, from its state's current time, and applies its pose
    /// at once; the frame it is called in shows that pose. A non-looping clip that sits at the
    /// end it plays towards (at length with speed > 0, at 0 with speed < 0) starts over from the
    /// other end. An unknown name logs a warning and returns false.
    bool Play(std::string_view name);
    /// Stops the playing clip where it is; its pose and time stay.
    void Stop();
    /// True while a clip plays (also while the component is disabled and so paused).
    bool IsPlaying() const { return m_playing >= 0; }
    /// The playback state of the named clip, or nullptr; valid until `clips` or `clip` changes.
    AnimationState* State(std::string_view name);
    /// Resolves the clips' object paths again, for objects created since they were first played.
    void Rebind();

protected:
    void OnEnable() override;
    void LateEveryFrame() override;

private:
    struct Entry {
        Handle<AnimationClip> clip;
        AnimationState state;
        ClipBinding binding;
    };

    /// Rebuilds the entry list when `clips` or `clip` changed, keeping the states of clips kept.
    void Refresh();
    int IndexOf(std::string_view name) const;
    bool PlayAt(int index);
    /// Wraps or clamps the state's time to the clip and writes the pose there.
    void Apply(Entry& entry);
    std::string Who() const;

    std::vector<Entry> m_entries;
    int m_playing = -1;
    /// Counts plays, stops and rebuilt entries, so clip events can tell their call changed them.
    std::uint32_t m_playSerial = 0;
    /// The next advance runs events at the time it starts from too (a play starts there).
    bool m_eventsFromStart = false;
    /// The frame in which Play was last called, so that frame shows the first pose; 0 for none.
    std::uint64_t m_playFrame = 0;
};

} // namespace spy
