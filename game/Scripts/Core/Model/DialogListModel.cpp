/*
 * Registers the picture, text and event of one dialog line by name with the engine's type system.
 */
#include "game/Scripts/Core/Model/DialogListModel.h"

#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Model {

SPY_DEFINE_TYPE(DialogListModel)
{
    t.Field<&DialogListModel::CharacterSprite>("CharacterSprite");
    t.Field<&DialogListModel::Value>("Value");
    t.Field<&DialogListModel::Event>("Event");
}

} // namespace Scripts::Core::Model
