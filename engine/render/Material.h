#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace spy {

/// A named float property of a material, as content writes it: {"name": "_LayerIndex", "value": 2}.
struct MaterialFloat {
    SPY_RECORD(MaterialFloat)
    std::string name;
    float value = 0.0f;
};

/// A named colour (or any four-number vector) property: {"name": "_EmissionColor", "value": [1, 0, 0, 1]}.
struct MaterialColor {
    SPY_RECORD(MaterialColor)
    std::string name;
    Vec4 value{1.0f};
};

/// A named texture property: {"name": "_DetailTex", "value": "textures/detail.png"}.
struct MaterialTexture {
    SPY_RECORD(MaterialTexture)
    std::string name;
    Handle<Texture> value;
};

/// How a surface is drawn: a shader by name, a base colour and main texture, and named float,
/// colour and texture properties the shader reads. Loaded from content and shared by every
/// renderer that names it; a renderer that needs its own values draws with a Clone().
///
/// Property names: "_BaseColor" and "_Color" are `color`; "_MainTex" and "_BaseMap" are
/// `mainTexture`. Entries with those names in `colors` or `textures` are not used.
class Material : public Asset {
    SPY_TYPE(Material, Asset)

    /// Render queue of opaque materials.
    static constexpr std::int32_t kGeometryQueue = 2000;
    /// Render queue of alpha-blended materials; higher queues draw later.
    static constexpr std::int32_t kTransparentQueue = 3000;

    Material() = default;

    /// "Standard" (lit), "Unlit", "Sprite" or "UI"; the renderer falls back to "Standard" for others.
    std::string shader = "Standard";
    /// The base colour ("_BaseColor"), multiplied with the main texture; default white.
    Vec4 color{1.0f};
    /// How `color`, `colors` and the colours of property blocks over this material are written:
    /// Srgb (default; the content's own materials) or Linear (materials read from glTF files).
    /// The main texture holds sRGB colours either way.
    ColorSpace colorSpace = ColorSpace::Srgb;
    Handle<Texture> mainTexture;
    /// Texture coordinates are uv * mainTextureScale + mainTextureOffset.
    Vec2 mainTextureOffset{0.0f};
    Vec2 mainTextureScale{1.0f};
    /// Draw order between materials; -1 (default) takes kGeometryQueue, or kTransparentQueue when blended.
    std::int32_t renderQueue = -1;
    /// Forces alpha blending even with an opaque base colour.
    bool transparent = false;
    /// Meshes show both sides; by default (false) only their front faces, clockwise seen from
    /// the camera, draw, so a room's wall seen from outside is not there.
    bool twoSided = false;
    /// Named floats beyond the values above, in the order first set.
    std::vector<MaterialFloat> floats;
    /// Named colours and vectors, in the order first set.
    std::vector<MaterialColor> colors;
    /// Named textures besides the main one, in the order first set.
    std::vector<MaterialTexture> textures;

    /// Alpha blended: `transparent` is set, the base colour's alpha is below 1, or the shader is
    /// "Sprite" or "UI".
    bool IsTransparent() const;
    /// `renderQueue`, or the default queue for IsTransparent() when it is negative.
    std::int32_t RenderQueue() const;

    /// Sets a named float, adding it if new; an empty name logs a warning and changes nothing.
    void SetFloat(std::string_view name, float value);
    /// The named float, or `fallback` if it was never set.
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    /// Sets a named colour ("_BaseColor"/"_Color" set `color`); an empty name logs a warning.
    void SetColor(std::string_view name, Vec4 value);
    /// The named colour ("_BaseColor"/"_Color" read `color`), or `fallback` if it was never set.
    Vec4 GetColor(std::string_view name, Vec4 fallback = Vec4(1.0f)) const;
    /// Sets a named texture ("_MainTex"/"_BaseMap" set `mainTexture`); nullptr clears it.
    void SetTexture(std::string_view name, Texture* texture);
    /// The named texture, or nullptr if none is set (or it was destroyed).
    Texture* GetTexture(std::string_view name) const;
    /// True for the base colour and main texture names, and for every named property set so far.
    bool HasProperty(std::string_view name) const;

    /// A copy of every value, as a new asset with no content path owned by the caller.
    std::unique_ptr<Material> Clone() const;

    /// Increases whenever any value above changed since the previous call, fields written
    /// directly included, so a renderer knows to upload again. Texture pixels have their own
    /// Texture::Version().
    std::uint32_t Version() const;

private:
    /// The values as Version() last saw them.
    struct Seen {
        std::string shader;
        Vec4 color{0.0f};
        ColorSpace colorSpace = ColorSpace::Srgb;
        ObjectId mainTexture;
        Vec2 mainTextureOffset{0.0f};
        Vec2 mainTextureScale{0.0f};
        std::int32_t renderQueue = 0;
        bool transparent = false;
        bool twoSided = false;
        std::vector<MaterialFloat> floats;
        std::vector<MaterialColor> colors;
        std::vector<MaterialTexture> textures;
    };
    bool MatchesSeen() const;
    void TakeSeen() const;

    mutable Seen m_seen;
    mutable bool m_seenValid = false;
    mutable std::uint32_t m_version = 0;
};

/// Whether `name` is the base colour ("_BaseColor" or "_Color").
bool IsBaseColorProperty(std::string_view name);
/// Whether `name` is the main texture ("_MainTex" or "_BaseMap").
bool IsMainTextureProperty(std::string_view name);

} // namespace spy
