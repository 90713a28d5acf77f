/*
 * Registers one language's picture together with the key, which is inherited and so named through
 * MultiLanguageModel.
 */
#include "game/Scripts/Core/Model/MultiLanguageImageModel.h"

#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Model {

SPY_DEFINE_TYPE(MultiLanguageImageModel)
{
    t.Field<&MultiLanguageModel::LanguageKey>("LanguageKey");
    t.Field<&MultiLanguageImageModel::Value>("Value");
}

} // namespace Scripts::Core::Model
