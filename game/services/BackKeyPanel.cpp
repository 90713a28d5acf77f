/*
 * Registers the record's two handles with the type system by name.
 */
#include "game/services/BackKeyPanel.h"

#include "engine/core/TypeBuilder.h"

SPY_DEFINE_TYPE(BackKeyPanel)
{
    t.Field<&BackKeyPanel::panel>("panel");
    t.Field<&BackKeyPanel::closeButton>("closeButton");
}
