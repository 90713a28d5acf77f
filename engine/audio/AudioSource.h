#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace spy {

/// Plays clips at one place in the scene. Play restarts the configured clip; PlayOneShot plays
/// another clip on top of whatever is playing.
class AudioSource : public Component {
    SPY_TYPE(AudioSource, Component)

    Handle<AudioClip> clip;
    /// 0 to 1; values outside are clamped when set.
    float volume = 1.0f;
    bool loop = false;
    bool mute = false;
    /// Plays the clip when the component is first enabled.
    bool playOnAwake = false;

    /// Plays the configured clip from its start; a clip still playing restarts.
    void Play();
    void Stop();
    /// Plays `oneShot` once on top of the current sound, at volume × volumeScale.
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1.0f);
    void SetClip(AudioClip* newClip) { clip = newClip; }
    void SetVolume(float value);
    /// Whether the configured clip is still playing (by its length; a looping clip plays until stopped).
    bool IsPlaying() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    double m_startedAt = -1.0;
    bool m_playing = false;
};

} // namespace spy
