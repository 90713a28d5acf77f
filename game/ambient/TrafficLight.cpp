/*
 * Counts a timer down each frame and flips the phase when it runs out. SwitchLights sets the
 * phase, timer and lamps together, and does the same for the linked light, whose own countdown
 * goes on as well.
 */
#include "game/ambient/TrafficLight.h"

#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

using namespace spy;

SPY_DEFINE_TYPE(TrafficLight)
{
    t.Field<&TrafficLight::redLightDuration>("redLightDuration");
    t.Field<&TrafficLight::greenLightDuration>("greenLightDuration");
    t.Field<&TrafficLight::yellowLightDuration>("yellowLightDuration");
    t.Required<&TrafficLight::redLight>("redLight");
    t.Required<&TrafficLight::greenLight>("greenLight");
    t.State<&TrafficLight::isRedLight>("isRedLight");
    t.State<&TrafficLight::timer>("timer");
    t.Field<&TrafficLight::startWithRedLight>("startWithRedLight");
    t.State<&TrafficLight::linkedTrafficLight>("linkedTrafficLight");
    t.Operation<&TrafficLight::LinkTrafficLight>("LinkTrafficLight");
}

// The link is one-way, and passing null removes it.
void TrafficLight::LinkTrafficLight(TrafficLight* otherTrafficLight) { linkedTrafficLight = otherTrafficLight; }

void TrafficLight::OnStart()
{
    isRedLight = startWithRedLight;
    timer = isRedLight ? redLightDuration : greenLightDuration;
    UpdateLights();
}

void TrafficLight::EveryFrame()
{
    timer -= Time().DeltaTime();
    if (timer <= 0.0f) SwitchLights();
}

void TrafficLight::SwitchLights()
{
    // Flipped first, because the linked phase, both timers and the lamps below derive from the new
    // value.
    isRedLight = !isRedLight;
    if (TrafficLight* linked = linkedTrafficLight.Get()) {
        linked->isRedLight = !isRedLight;
        // Chosen by this light's new phase: the linked light, now green, runs for its red duration.
        linked->timer = isRedLight ? linked->redLightDuration : linked->greenLightDuration;
        linked->UpdateLights();
    }
    // Set afresh rather than added to, so the time by which the old phase overran is not carried
    // over.
    timer = isRedLight ? redLightDuration : greenLightDuration;
    UpdateLights();
}

void TrafficLight::UpdateLights()
{
    if (Renderer* red = redLight.Get()) red->SetEnabled(isRedLight);
    if (Renderer* green = greenLight.Get()) green->SetEnabled(!isRedLight);
}
