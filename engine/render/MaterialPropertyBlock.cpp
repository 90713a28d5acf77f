/*
 * Keeps a flat list of named overrides and answers lookups by scanning it for a matching name and
 * kind. Setters go through Slot, which finds or appends an entry, and readers go through Find;
 * both reduce a property's two names to one first, so either spelling reaches the same entry. The
 * Resolve methods put the list in front of a material: an entry wins by being present, whatever
 * its value, and otherwise the material is asked.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"

namespace spy {

namespace {

/// The one name under which the block keeps a property that has two names.
std::string_view Canonical(std::string_view name)
{
    if (IsBaseColorProperty(name)) return "_BaseColor";
    if (IsMainTextureProperty(name)) return "_MainTex";
    return name;
}

} // namespace

// The kind is part of the key, so a float and a vector set under one name are two separate
// entries.
std::size_t MaterialPropertyBlock::IndexOf(std::string_view name, MaterialPropertyKind kind) const
{
    name = Canonical(name);
    for (std::size_t i = 0; i < m_properties.size(); ++i)
        if (m_properties[i].kind == kind && m_properties[i].name == name) return i;
    return kNone;
}

const MaterialProperty* MaterialPropertyBlock::Find(std::string_view name, MaterialPropertyKind kind) const
{
    std::size_t i = IndexOf(name, kind);
    return i == kNone ? nullptr : &m_properties[i];
}

// Finds or appends the entry to write. The pointer goes into the vector, so the next append may
// move what it points to; the setters write through it at once and don't keep it.
MaterialProperty* MaterialPropertyBlock::Slot(std::string_view name, MaterialPropertyKind kind)
{
    if (name.empty()) {
        Log::Warning("MaterialPropertyBlock: a property needs a name");
        return nullptr;
    }
    if (std::size_t i = IndexOf(name, kind); i != kNone) return &m_properties[i];
    MaterialProperty& added = m_properties.emplace_back();
    added.name = std::string(Canonical(name));
    added.kind = kind;
    return &added;
}

void MaterialPropertyBlock::SetFloat(std::string_view name, float value)
{
    // SetFloat with 2 stores (2, 0, 0, 0), and the float readers take x.
    if (MaterialProperty* p = Slot(name, MaterialPropertyKind::Float)) p->value = Vec4(value, 0.0f, 0.0f, 0.0f);
}

void MaterialPropertyBlock::SetVector(std::string_view name, Vec4 value)
{
    if (MaterialProperty* p = Slot(name, MaterialPropertyKind::Vector)) p->value = value;
}

void MaterialPropertyBlock::SetTexture(std::string_view name, Texture* texture)
{
    if (MaterialProperty* p = Slot(name, MaterialPropertyKind::Texture)) p->texture = texture;
}

bool MaterialPropertyBlock::HasProperty(std::string_view name) const
{
    return Find(name, MaterialPropertyKind::Float) || Find(name, MaterialPropertyKind::Vector) ||
           Find(name, MaterialPropertyKind::Texture);
}

float MaterialPropertyBlock::GetFloat(std::string_view name, float fallback) const
{
    const MaterialProperty* p = Find(name, MaterialPropertyKind::Float);
    return p ? p->value.x : fallback;
}

Vec4 MaterialPropertyBlock::GetVector(std::string_view name, Vec4 fallback) const
{
    const MaterialProperty* p = Find(name, MaterialPropertyKind::Vector);
    return p ? p->value : fallback;
}

Texture* MaterialPropertyBlock::GetTexture(std::string_view name) const
{
    const MaterialProperty* p = Find(name, MaterialPropertyKind::Texture);
    return p ? p->texture.Get() : nullptr;
}

float MaterialPropertyBlock::ResolveFloat(std::string_view name, const Material* material, float fallback) const
{
    if (const MaterialProperty* p = Find(name, MaterialPropertyKind::Float)) return p->value.x;
    // The fallback is passed on, so it also covers a name the material never had set.
    return material ? material->GetFloat(name, fallback) : fallback;
}

Vec4 MaterialPropertyBlock::ResolveColor(std::string_view name, const Material* material, Vec4 fallback) const
{
    if (const MaterialProperty* p = Find(name, MaterialPropertyKind::Vector)) return p->value;
    return material ? material->GetColor(name, fallback) : fallback;
}

Texture* MaterialPropertyBlock::ResolveTexture(std::string_view name, const Material* material) const
{
    // An entry holding no texture returns nullptr here and never reaches the material.
    if (const MaterialProperty* p = Find(name, MaterialPropertyKind::Texture)) return p->texture.Get();
    return material ? material->GetTexture(name) : nullptr;
}

} // namespace spy
