#include "game/services/BackKeyHandler.h"

#include "engine/core/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/ui/UIEventSystem.h"
#include "game/play/UIPanelAnimation.h"

SPY_DEFINE_TYPE(BackKeyHandler)
{
    t.Field<&BackKeyHandler::panels>("panels");
    t.Field<&BackKeyHandler::openButton>("openButton");
    t.Operation<&BackKeyHandler::Back>("Back");
}

namespace {

void Press(spy::Button* button)
{
    // A hidden or switched-off button is not there for the player to press either. The click
    // goes where a tap's would, so the button's own press effect and sound come with it.
    if (!button || !button->IsInteractable()) return;
    spy::UIEventSystem::ClickObject(button->Owner());
}

} // namespace

void BackKeyHandler::EveryFrame()
{
    if (spy::InputState::Current().BackPressed()) Back();
}

bool BackToOpenPanel(const std::vector<BackKeyPanel>& panels)
{
    for (const BackKeyPanel& entry : panels) {
        spy::SceneObject* panel = entry.panel.Get();
        if (!panel || !panel->IsActiveInHierarchy()) continue;
        // A panel still opening or closing is left to finish: its close button may toggle, and
        // would open it again.
        if (UIPanelAnimation* animation = panel->GetComponent<UIPanelAnimation>(); animation && !animation->IsOpen())
            return true;
        Press(entry.closeButton.Get());
        return true;
    }
    return false;
}

void BackKeyHandler::Back()
{
    if (!BackToOpenPanel(panels)) Press(openButton.Get());
}
