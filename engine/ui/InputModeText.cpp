/*
 * Picks one of two strings when enabled and passes it to the label; a later change of input mode
 * shows only after the next enable.
 */
#include "engine/ui/InputModeText.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/ui/TextLabel.h"

namespace spy {

SPY_DEFINE_TYPE(InputModeText)
{
    t.Field<&InputModeText::touchText>("touchText");
    t.Field<&InputModeText::mouseText>("mouseText");
}

void InputModeText::OnEnable()
{
    if (TextLabel* label = GetComponent<TextLabel>())
        label->SetText(InputState::Current().IsMouseDriven() ? mouseText : touchText);
}

} // namespace spy
