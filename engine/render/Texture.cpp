/*
 * Stores RGBA8 texels and decodes image files or memory into that same layout through stb_image,
 * whose implementation is compiled here. The decoders are static and hand back only bytes and
 * size; SetPixels is what puts such bytes into a texture.
 */
#include "engine/render/Texture.h"

#include <limits>

#include <fmt/format.h>

#include "engine/core/TypeBuilder.h"

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace spy {

SPY_DEFINE_TYPE(Texture) {}

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba) { SetPixels(width, height, std::move(rgba)); }

void Texture::SetPixels(int width, int height, std::vector<std::uint8_t> rgba)
{
    m_width = width;
    m_height = height;
    m_pixels = std::move(rgba);
    // Short data is padded with zeros (transparent black) and long data is cut, so Texel can index
    // the buffer after checking only x and y.
    m_pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u, 0);
    ++m_version;
}

Texture::Rgba Texture::Texel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    // Rows are stored one after another, four bytes a texel: at width 4, texel (1, 2) starts at
    // byte (2 × 4 + 1) × 4 = 36.
    std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4u;
    return {m_pixels[i] / 255.0f, m_pixels[i + 1] / 255.0f, m_pixels[i + 2] / 255.0f, m_pixels[i + 3] / 255.0f};
}

Result<std::vector<std::uint8_t>> Texture::DecodeFile(const std::string& path, int& width, int& height)
{
    int channels = 0;
    // Rows are kept bottom-up, matching texture coordinates and screen pixels.
    stbi_set_flip_vertically_on_load_thread(1);
    // The final 4 forces RGBA output whatever the file holds, so the copy below counts four bytes
    // a texel and ignores channels.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) return MakeError(fmt::format("{}: cannot read image: {}", path, stbi_failure_reason()));
    std::vector<std::uint8_t> pixels(data,
                                     data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    stbi_image_free(data);
    return pixels;
}

Result<std::vector<std::uint8_t>> Texture::DecodeMemory(const std::uint8_t* bytes, std::size_t size, int& width,
                                                        int& height)
{
    // stb_image takes the length as an int, so a longer buffer is refused before the cast.
    if (!bytes || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return MakeError("no image data");
    int channels = 0;
    stbi_set_flip_vertically_on_load_thread(1);
    stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
    if (!data) return MakeError(fmt::format("cannot read image: {}", stbi_failure_reason()));
    std::vector<std::uint8_t> pixels(data,
                                     data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    stbi_image_free(data);
    return pixels;
}

} // namespace spy
