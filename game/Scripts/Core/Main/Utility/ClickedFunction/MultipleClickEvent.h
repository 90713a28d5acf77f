#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/UIEvent.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

/// Raises the next UI event of its list at each press of its object's collider: the first
/// press the first event, the second the second, and after the last either the first again or,
/// with the loop off, nothing until ResetCount().
class MultipleClickEvent : public spy::Component {
    SPY_TYPE_NAMED(MultipleClickEvent, spy::Component, "Scripts.Core.Main.Utility.ClickedFunction.MultipleClickEvent")

    /// Start again at the first event after the last one; default true.
    bool EnableClickLoop = true;
    /// The events, raised one per press in order.
    std::vector<spy::UIEvent<>> OnClickEventList;

    /// Raises the next event of the list.
    void Click();
    /// The next event is the first one again.
    void ResetCount();

protected:
    void OnPointerPressed() override;

private:
    std::int32_t CurrentClickCount = 0;
    bool raising = false;
};

} // namespace Scripts::Core::Main::Utility::ClickedFunction
