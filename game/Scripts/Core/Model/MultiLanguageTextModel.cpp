/*
 * Registers one language's single text together with the key inherited from MultiLanguageModel.
 */
#include "game/Scripts/Core/Model/MultiLanguageTextModel.h"

#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Model {

SPY_DEFINE_TYPE(MultiLanguageTextModel)
{
    t.Field<&MultiLanguageModel::LanguageKey>("LanguageKey");
    t.Field<&MultiLanguageTextModel::Value>("Value");
}

} // namespace Scripts::Core::Model
