/*
 * Registers the clip's length alone, leaving out sample rate and channel count.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(AudioClip) { t.Field<&AudioClip::length>("length"); }

} // namespace spy
