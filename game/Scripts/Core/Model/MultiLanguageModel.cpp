/*
 * Registers the language key that the per-language records inherit and list again themselves.
 */
#include "game/Scripts/Core/Model/MultiLanguageModel.h"

#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Model {

SPY_DEFINE_TYPE(MultiLanguageModel) { t.Field<&MultiLanguageModel::LanguageKey>("LanguageKey"); }

} // namespace Scripts::Core::Model
