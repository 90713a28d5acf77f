#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/TextLabel.h"

/// A findable object of a level. On start it finds its kind's counter label and registers
/// with the search controller; a tap that hits it runs its found animation (swell, find sound,
/// shrink) and reports the hit. Its scene object carries the collider the tap ray hits.
class HiddenObject : public spy::Component {
    SPY_TYPE(HiddenObject, spy::Component)

    /// The kind; objects of equal kinds (exact comparison) share one counter.
    std::string objectType;
    /// Name of the UI object that shows the kind's counter.
    std::string uiElementName;
    /// Factor on the local scale at the peak of the found animation.
    float animationScale = 1.2f;
    /// Seconds of each half of the found animation.
    float animationDuration = 0.2f;

    /// The found animation; the search controller runs it and waits for it. Does nothing on
    /// an object already found.
    spy::FrameRoutine AnimateObjectAndHide();
    /// Active in the hierarchy.
    bool IsVisible() const;
    bool IsFound() const { return isFound; }
    void UpdateCounterText(std::string text);

protected:
    void OnStart() override;

private:
    bool isFound = false;
    spy::Handle<spy::TextLabel> counterText;
};
