/*
 * Turns JSON numbers into checked floats, and failures into messages that say where in the content
 * they arose. ReadFloat reports through Site::Fail, with JsonKind naming what was found instead.
 */
#include "engine/content/detail/ContentJson.h"

#include <cmath>
#include <limits>

namespace spy::detail {

using nlohmann::json;

Error Site::Fail(const std::string& problem) const
{
    std::string where = file;
    // Empty parts are left out: a Site with just a file gives "a.json: problem".
    if (!object.empty()) where += fmt::format(": object \"{}\"", object);
    if (!component.empty()) where += fmt::format(", component \"{}\"", component);
    if (!field.empty()) where += fmt::format(", field \"{}\"", field);
    return Error{where + ": " + problem};
}

std::string JsonKind(const json& v)
{
    switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a value";
    }
}

Result<float> ReadFloat(const json& v, const Site& site)
{
    if (!v.is_number()) return site.Fail("expected a number, got " + JsonKind(v));
    double d = v.get<double>();
    // Must precede the range test, since NaN compares false and would pass it.
    if (!std::isfinite(d)) return site.Fail("expected a finite number");
    // Converting a double beyond the float range is undefined, so 1e39 is refused.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return site.Fail("number out of the 32-bit float range");
    return static_cast<float>(d);
}

} // namespace spy::detail
