#pragma once

#include "engine/core/Component.h"
#include "engine/render/Renderer.h"

/// A two-state traffic light: red for redLightDuration, then green for greenLightDuration, for
/// ever, with only the current phase's lamp drawn. Cars see it through a collider on the same
/// object, on a layer of their trafficLightLayer. A linked light is switched to the opposite
/// phase together with this one.
class TrafficLight : public spy::Component {
    SPY_TYPE(TrafficLight, spy::Component)

    /// Seconds of a red phase.
    float redLightDuration = 5.0f;
    /// Seconds of a green phase.
    float greenLightDuration = 5.0f;
    /// Kept for the content; the light has only red and green phases.
    float yellowLightDuration = 2.0f;
    /// Drawn only while red.
    spy::Handle<spy::Renderer> redLight;
    /// Drawn only while green.
    spy::Handle<spy::Renderer> greenLight;
    /// Phase at start.
    bool startWithRedLight = true;

    bool IsRedLight() const { return isRedLight; }
    /// Makes `otherTrafficLight` switch to the opposite phase whenever this one switches.
    void LinkTrafficLight(TrafficLight* otherTrafficLight);

protected:
    void OnStart() override;
    void EveryFrame() override;

private:
    void SwitchLights();
    void UpdateLights();

    bool isRedLight = true;
    float timer = 0.0f;
    spy::Handle<TrafficLight> linkedTrafficLight;
};
