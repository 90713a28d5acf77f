#pragma once

#include "engine/core/Asset.h"

namespace spy {

/// A sound: its length and format as read from a WAV or OGG file. The samples themselves are
/// read by the sound backend that plays them.
class AudioClip : public Asset {
    SPY_TYPE(AudioClip, Asset)

    AudioClip() = default;

    /// Seconds; 0 when the file's length could not be told.
    float length = 0.0f;
    int sampleRate = 0;
    int channels = 0;
};

} // namespace spy
