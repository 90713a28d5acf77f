#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace spy {

class Material;

/// What kind of value a property block entry holds; colours and vectors are both four floats.
enum class MaterialPropertyKind { Float, Vector, Texture };

/// One entry of a property block. A float sits in value.x.
struct MaterialProperty {
    std::string name;
    MaterialPropertyKind kind = MaterialPropertyKind::Float;
    Vec4 value{0.0f};
    Handle<Texture> texture;
};

/// Named values that override a material's for one renderer only, without copying the
/// material. A plain value: renderers keep a copy of the block they are given. Names are
/// stored as given, except that "_Color" is kept as "_BaseColor" and "_BaseMap" as "_MainTex",
/// the names Material uses for its base colour and main texture.
class MaterialPropertyBlock {
public:
    /// Sets a float, replacing one of the same name; an empty name logs a warning.
    void SetFloat(std::string_view name, float value);
    /// Sets a colour; colours and vectors share one table.
    void SetColor(std::string_view name, Vec4 value) { SetVector(name, value); }
    /// Sets a four-number vector, replacing one of the same name.
    void SetVector(std::string_view name, Vec4 value);
    /// Sets a texture; nullptr overrides the material's texture with none.
    void SetTexture(std::string_view name, Texture* texture);

    /// Whether the block has a value of any kind under the name.
    bool HasProperty(std::string_view name) const;
    /// The block's float, or `fallback` when it has none.
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    /// The block's colour, or `fallback` (white) when it has none.
    Vec4 GetColor(std::string_view name, Vec4 fallback = Vec4(1.0f)) const { return GetVector(name, fallback); }
    /// The block's vector, or `fallback` (zero) when it has none.
    Vec4 GetVector(std::string_view name, Vec4 fallback = Vec4(0.0f)) const;
    /// The block's texture, or nullptr when it has none under the name or it was destroyed.
    Texture* GetTexture(std::string_view name) const;

    /// What a draw uses: the block's value when it has one, else the material's (Material::Get*),
    /// else `fallback` when there is no material.
    float ResolveFloat(std::string_view name, const Material* material, float fallback = 0.0f) const;
    /// The same for a colour or vector (the material's named colours).
    Vec4 ResolveColor(std::string_view name, const Material* material, Vec4 fallback = Vec4(1.0f)) const;
    /// The same for a texture; a block entry set to none wins over the material's texture.
    Texture* ResolveTexture(std::string_view name, const Material* material) const;

    /// True when the block overrides nothing.
    bool IsEmpty() const { return m_properties.empty(); }
    /// Removes every value (keeps the storage).
    void Clear() { m_properties.clear(); }
    /// Every value, in the order first set, for a renderer to apply.
    std::span<const MaterialProperty> Properties() const { return m_properties; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t IndexOf(std::string_view name, MaterialPropertyKind kind) const;
    const MaterialProperty* Find(std::string_view name, MaterialPropertyKind kind) const;
    MaterialProperty* Slot(std::string_view name, MaterialPropertyKind kind);

    std::vector<MaterialProperty> m_properties;
};

} // namespace spy
