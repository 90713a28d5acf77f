/*
 * Steps an index through the event list, one event per Click, whether the call comes from a press
 * or from the registered operation. CurrentClickCount holds the position of the next event, and
 * raising blocks re-entry while that event's listeners run.
 */
#include "game/Scripts/Core/Main/Utility/ClickedFunction/MultipleClickEvent.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

SPY_DEFINE_TYPE(MultipleClickEvent)
{
    t.Field<&MultipleClickEvent::EnableClickLoop>("EnableClickLoop");
    t.Field<&MultipleClickEvent::OnClickEventList>("OnClickEventList");
    t.State<&MultipleClickEvent::CurrentClickCount>("CurrentClickCount");
    t.Operation<&MultipleClickEvent::Click>("Click");
    t.Operation<&MultipleClickEvent::ResetCount>("ResetCount");
}

void MultipleClickEvent::OnPointerPressed() { Click(); }

void MultipleClickEvent::Click()
{
    // An event that presses this list again would raise itself without end.
    if (raising) {
        spy::Log::Warning(
            fmt::format("MultipleClickEvent on \"{}\": Click from one of its own events is ignored", Owner().Path()));
        return;
    }
    const auto count = static_cast<std::int64_t>(OnClickEventList.size());
    // With three events the count goes 0, 1, 2 and rests at 3; the next click wraps to 0, or with
    // the loop off returns and leaves it at 3.
    if (CurrentClickCount >= count) {
        if (!EnableClickLoop) return;
        CurrentClickCount = 0;
    }
    // An empty list fails this test even after the wrap, since 0 < 0 is false, so nothing is
    // indexed.
    if (CurrentClickCount < count) {
        raising = true;
        OnClickEventList[static_cast<std::size_t>(CurrentClickCount)].Invoke();
        raising = false;
    }
    CurrentClickCount += 1;
}

void MultipleClickEvent::ResetCount() { CurrentClickCount = 0; }

} // namespace Scripts::Core::Main::Utility::ClickedFunction
