#pragma once

#include "engine/core/Component.h"
#include "engine/ui/TextLabel.h"
#include "game/hints/MagnifierData.h"

/// Shows the magnifier stock on a label, as of its start and of each UpdateUI call.
class MagnifierUIManager : public spy::Component {
    SPY_TYPE(MagnifierUIManager, spy::Component)

    spy::Handle<spy::TextLabel> magnifierCounterText;
    spy::Handle<MagnifierData> magnifierData;

    void UpdateUI();

protected:
    void OnStart() override { UpdateUI(); }
};
