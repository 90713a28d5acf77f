#pragma once

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace spy {

/// How a colour's numbers are meant. Srgb: as a colour picker, a PNG or a screen shows them,
/// the way the content's own files write colours. Linear: proportional to light, the way light
/// is added and multiplied, and the way glTF files give colours. The renderer lights in linear
/// terms and writes the frame as sRGB; alpha is the same in both.
enum class ColorSpace { Srgb, Linear };

/// The sRGB transfer function, inverted: an sRGB component (0..1) as linear light.
inline float SrgbToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

/// Linear light (0..1, clamped) as an sRGB component.
inline float LinearToSrgb(float c)
{
    c = c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

/// Red, green and blue converted, alpha kept.
inline Vec4 SrgbToLinear(Vec4 c) { return Vec4(SrgbToLinear(c.x), SrgbToLinear(c.y), SrgbToLinear(c.z), c.w); }
inline Vec4 LinearToSrgb(Vec4 c) { return Vec4(LinearToSrgb(c.x), LinearToSrgb(c.y), LinearToSrgb(c.z), c.w); }

} // namespace spy

SPY_ENUM_NAMES(spy::ColorSpace, "Srgb", "Linear")
