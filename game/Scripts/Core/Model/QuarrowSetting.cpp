/*
 * Registers the default volumes, the default language position and the key list by name;
 * GlobalSetting reads them when it initialises.
 */
#include "game/Scripts/Core/Model/QuarrowSetting.h"

#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Model {

SPY_DEFINE_TYPE(QuarrowSetting)
{
    t.Field<&QuarrowSetting::DefaultBackgroundMusic>("DefaultBackgroundMusic");
    t.Field<&QuarrowSetting::DefaultSoundFxMusic>("DefaultSoundFxMusic");
    t.Field<&QuarrowSetting::DefaultLanguagesIndex>("DefaultLanguagesIndex");
    t.Field<&QuarrowSetting::LanguagesKey>("LanguagesKey");
}

} // namespace Scripts::Core::Model
