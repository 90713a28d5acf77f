/*
 * Binds the label for content and holds the one trace shared by all instances.
 */
#include "tests/support/TraceComponent.h"

#include "engine/core/TypeBuilder.h"

namespace spytest {

SPY_DEFINE_TYPE(TraceComponent) { t.Field<&TraceComponent::label>("label"); }

std::vector<std::string>& TraceComponent::Trace()
{
    static std::vector<std::string> trace;
    return trace;
}

} // namespace spytest
