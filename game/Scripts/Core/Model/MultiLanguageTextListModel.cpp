/*
 * Registers one language's list of texts together with the key inherited from MultiLanguageModel.
 */
#include "game/Scripts/Core/Model/MultiLanguageTextListModel.h"

#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Model {

SPY_DEFINE_TYPE(MultiLanguageTextListModel)
{
    t.Field<&MultiLanguageModel::LanguageKey>("LanguageKey");
    t.Field<&MultiLanguageTextListModel::Value>("Value");
}

} // namespace Scripts::Core::Model
