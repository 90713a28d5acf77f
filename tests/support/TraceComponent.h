/*
 * Lets tests check the order of component hooks: each override appends one line to a single static
 * list, across all instances. The list is not emptied here, so entries last until a test clears
 * them.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace spytest {

/// Records its hooks as "name:Hook" into a shared trace.
class TraceComponent : public spy::Component {
    SPY_TYPE(TraceComponent, spy::Component)

    static std::vector<std::string>& Trace();
    std::string label;

protected:
    void OnCreate() override { Record("OnCreate"); }
    void OnEnable() override { Record("OnEnable"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnStart() override { Record("OnStart"); }
    void EveryFrame() override { Record("EveryFrame"); }
    void LateEveryFrame() override { Record("LateEveryFrame"); }
    void OnDestroy() override { Record("OnDestroy"); }

private:
    // An empty label falls back to Name(), so a component named A records "A:OnStart".
    void Record(const char* hook) { Trace().push_back((label.empty() ? Name() : label) + ":" + hook); }
};

} // namespace spytest
