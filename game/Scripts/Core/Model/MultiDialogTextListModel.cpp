/*
 * Registers one language's dialog lines together with the key, which is inherited and so named
 * through MultiLanguageModel.
 */
#include "game/Scripts/Core/Model/MultiDialogTextListModel.h"

#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Model {

SPY_DEFINE_TYPE(MultiDialogTextListModel)
{
    t.Field<&MultiLanguageModel::LanguageKey>("LanguageKey");
    t.Field<&MultiDialogTextListModel::Value>("Value");
}

} // namespace Scripts::Core::Model
