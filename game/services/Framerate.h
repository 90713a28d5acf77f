#pragma once

#include "engine/core/Component.h"

/// Asks for 60 frames per second when its scene starts.
class Framerate : public spy::Component {
    SPY_TYPE(Framerate, spy::Component)

protected:
    void OnStart() override;
};
