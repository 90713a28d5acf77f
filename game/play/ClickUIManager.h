#pragma once

#include "engine/core/Component.h"
#include "engine/ui/TextLabel.h"
#include "game/play/ClickData.h"

/// Shows the click budget on a label while enabled and keeps it current. One per scene.
class ClickUIManager : public spy::Component {
    SPY_TYPE(ClickUIManager, spy::Component)

    /// The live click counter owner of the current scene, or none.
    static spy::Handle<ClickUIManager> Instance;

    spy::Handle<spy::TextLabel> clickCounterText;
    spy::Handle<ClickData> clickData;

    /// Rewrites the label from the budget.
    void UpdateUI();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
};
