#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace spy {

/// A picture: RGBA8 texels, rows from the bottom up (texel (0, 0) is the bottom-left corner,
/// like screen pixels). Loaded from PNG by the content library, or made by code.
class Texture : public Asset {
    SPY_TYPE(Texture, Asset)

    Texture() = default;
    Texture(int width, int height, std::vector<std::uint8_t> rgba);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<std::uint8_t>& Pixels() const { return m_pixels; }
    /// RGBA of one texel, each 0..1; (0, 0, 0, 0) outside the texture.
    struct Rgba {
        float r, g, b, a;
    };
    Rgba Texel(int x, int y) const;
    /// Changes whenever the pixels change, so renderers know to upload again.
    std::uint32_t Version() const { return m_version; }
    void SetPixels(int width, int height, std::vector<std::uint8_t> rgba);

    /// Reads a PNG (or any format stb_image knows) file.
    static Result<std::vector<std::uint8_t>> DecodeFile(const std::string& path, int& width, int& height);
    /// Reads a PNG or JPEG held in memory; the error says why it cannot be read.
    static Result<std::vector<std::uint8_t>> DecodeMemory(const std::uint8_t* bytes, std::size_t size, int& width,
                                                          int& height);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
    std::uint32_t m_version = 0;
};

} // namespace spy
