#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/DataAsset.h"

namespace Scripts::Core::Model {

/// The level framework's settings asset: the defaults the global settings start from, and the
/// languages the settings panel cycles through. The content ships one, at
/// GlobalSetting::GlobalQuarrowSettingPath.
class QuarrowSetting : public spy::DataAsset {
    SPY_TYPE_NAMED(QuarrowSetting, spy::DataAsset, "Scripts.Core.Model.QuarrowSetting")

    /// Music volume after initialisation, 0 to 1.
    float DefaultBackgroundMusic = 0.5f;
    /// Sound-effect volume after initialisation, 0 to 1.
    float DefaultSoundFxMusic = 0.5f;
    /// Position in LanguagesKey of the language after initialisation.
    std::int32_t DefaultLanguagesIndex = 0;
    /// The language keys, in the order the language buttons cycle through them.
    std::vector<std::string> LanguagesKey;
};

} // namespace Scripts::Core::Model
