/*
 * Converts LayerMask fields between JSON and bits for the field tables. Get supplies a codec whose
 * lambdas cast the untyped field pointer and pass it to Decode or Encode. Decode returns an error
 * text, empty on success, and writes the mask only once the whole value has proved valid.
 */
#include "engine/spatial/LayerMask.h"

#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace spy {

namespace {

std::string Decode(const nlohmann::json& value, LayerMask& out)
{
    // JSON built in code may hold a non-negative number as signed, so both forms count.
    if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
        if (value.get<std::uint64_t>() > 0xffffffffu) return "a layer mask has 32 bits";
        out.bits = static_cast<std::uint32_t>(value.get<std::uint64_t>());
        return {};
    }
    if (!value.is_array()) return "expected a list of layer numbers (0 to 31) or a bit mask";
    // Gathered apart so that a bad entry leaves the field unchanged. [8, 9] gives 256 | 512 = 768;
    // a repeated layer changes nothing.
    LayerMask mask;
    for (const nlohmann::json& layer : value) {
        if (!layer.is_number_integer() || layer.get<std::int64_t>() < 0 || layer.get<std::int64_t>() > 31)
            return fmt::format("layer {} is not a layer number from 0 to 31", layer.dump());
        mask.bits |= 1u << layer.get<int>();
    }
    out = mask;
    return {};
}

void Encode(const LayerMask& mask, nlohmann::json& out)
{
    out = nlohmann::json::array();
    for (int layer = 0; layer < 32; ++layer)
        if (mask.Contains(layer)) out.push_back(layer);
}

} // namespace

const FieldType& FieldTypeFor<LayerMask>::Get()
{
    static const CustomCodec codec{
        .typeName = "LayerMask",
        .decode = [](const nlohmann::json& value,
                     void* field) { return Decode(value, *static_cast<LayerMask*>(field)); },
        .encode = [](const void* field, nlohmann::json& out) { Encode(*static_cast<const LayerMask*>(field), out); },
    };
    static const FieldType type{.kind = FieldKind::Custom, .custom = &codec};
    return type;
}

} // namespace spy
