#pragma once

#include <cstdint>

#include "engine/core/TypeInfo.h"

namespace spy {

/// A set of collision layers (0..31) for ray casts. Content writes it as a list of layer numbers
/// ([8, 9]) or as the bit mask itself (768); the report shows the list. Empty by default, which
/// a ray cast hits nothing with.
struct LayerMask {
    std::uint32_t bits = 0;

    bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((bits >> layer) & 1u) != 0; }
    bool IsEmpty() const { return bits == 0; }
    /// The set of one layer; nothing for a layer outside 0..31.
    static LayerMask Of(int layer) { return LayerMask{layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
};

/// Lets components have LayerMask fields in their field tables.
template <>
struct FieldTypeFor<LayerMask> {
    static const FieldType& Get();
};

} // namespace spy
