/*
 * Keeps enabled lights in one process-wide list, in enabling order, and picks the frame's light
 * from the front.
 */
#include "engine/render/SceneLight.h"

#include <algorithm>
#include <vector>

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(SceneLight)
{
    t.EditModeHooks();
    t.Field<&SceneLight::direction>("direction");
    t.Field<&SceneLight::color>("color");
    t.Field<&SceneLight::ambient>("ambient");
    t.Field<&SceneLight::shadows>("shadows");
}

namespace {

std::vector<SceneLight*>& Enabled()
{
    static std::vector<SceneLight*> lights;
    return lights;
}

} // namespace

SceneLight* SceneLight::Current()
{
    // If A was enabled before B, B takes over once A is being destroyed, even while A is still
    // listed.
    for (SceneLight* light : Enabled())
        if (!light->IsDestroying()) return light;
    return nullptr;
}

void SceneLight::OnEnable() { Enabled().push_back(this); }

void SceneLight::OnDisable()
{
    auto& lights = Enabled();
    // The others keep their order; a light enabled again goes to the back.
    lights.erase(std::remove(lights.begin(), lights.end(), this), lights.end());
}

} // namespace spy
