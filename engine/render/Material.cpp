/*
 * Binds the material types' fields to the names content uses and implements property access and
 * change detection for Material. Setters and getters first route the two base colour names and the
 * two main texture names to dedicated fields, then scan small name-keyed lists. No setter marks
 * the material as changed. Instead, Version() compares the current values with a snapshot taken by
 * an earlier call, which is how direct writes to the public fields are noticed too. A new value
 * field therefore needs a place in the type definition, Clone(), MatchesSeen() and TakeSeen().
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Sprite.h"

namespace spy {

SPY_DEFINE_TYPE(MaterialFloat)
{
    t.Field<&MaterialFloat::name>("name");
    t.Field<&MaterialFloat::value>("value");
}

SPY_DEFINE_TYPE(MaterialColor)
{
    t.Field<&MaterialColor::name>("name");
    t.Field<&MaterialColor::value>("value");
}

SPY_DEFINE_TYPE(MaterialTexture)
{
    t.Field<&MaterialTexture::name>("name");
    t.Field<&MaterialTexture::value>("value");
}

SPY_DEFINE_TYPE(Material)
{
    t.Field<&Material::shader>("shader");
    t.Field<&Material::color>("color");
    t.Field<&Material::colorSpace>("colorSpace");
    t.Field<&Material::mainTexture>("mainTexture");
    t.Field<&Material::mainTextureOffset>("mainTextureOffset");
    t.Field<&Material::mainTextureScale>("mainTextureScale");
    t.Field<&Material::renderQueue>("renderQueue");
    t.Field<&Material::transparent>("transparent");
    t.Field<&Material::twoSided>("twoSided");
    t.Field<&Material::floats>("floats");
    t.Field<&Material::colors>("colors");
    t.Field<&Material::textures>("textures");
}

bool IsBaseColorProperty(std::string_view name) { return name == "_BaseColor" || name == "_Color"; }

bool IsMainTextureProperty(std::string_view name) { return name == "_MainTex" || name == "_BaseMap"; }

namespace {

// The result points into the vector, so it holds only until an entry is added or removed. If a
// name occurs twice, the first entry wins.
template <class Entry>
const Entry* FindNamed(const std::vector<Entry>& entries, std::string_view name)
{
    for (const Entry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

template <class Entry>
Entry& FindOrAdd(std::vector<Entry>& entries, std::string_view name)
{
    for (Entry& e : entries)
        if (e.name == name) return e;
    // Appending keeps the entries in first-set order. It may also reallocate, so earlier pointers
    // and references into the list do not survive this call.
    Entry& added = entries.emplace_back();
    added.name = std::string(name);
    return added;
}

// Returns true when the caller must stop, so setters use it as an early-out before touching any
// list.
bool RefuseEmptyName(std::string_view name, std::string_view what)
{
    if (!name.empty()) return false;
    Log::Warning(std::string("Material::") + std::string(what) + ": a property needs a name");
    return true;
}

bool SameFloats(const std::vector<MaterialFloat>& a, const std::vector<MaterialFloat>& b)
{
    // The four-iterator form also compares lengths, so an added entry counts as a difference.
    // Order matters as well: the same entries rearranged are unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MaterialFloat& x, const MaterialFloat& y) {
        return x.name == y.name && x.value == y.value;
    });
}

bool SameColors(const std::vector<MaterialColor>& a, const std::vector<MaterialColor>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MaterialColor& x, const MaterialColor& y) {
        return x.name == y.name && x.value == y.value;
    });
}

bool SameTextures(const std::vector<MaterialTexture>& a, const std::vector<MaterialTexture>& b)
{
    // By id: a texture destroyed since is still the one that was uploaded.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MaterialTexture& x, const MaterialTexture& y) {
        return x.name == y.name && x.value.Id() == y.value.Id();
    });
}

} // namespace

bool Material::IsTransparent() const { return transparent || color.w < 1.0f || shader == "Sprite" || shader == "UI"; }

std::int32_t Material::RenderQueue() const
{
    // Zero is an explicit queue; only negative values pick a default. With renderQueue -1 and a
    // colour alpha of 0.5 the result is 3000, and with alpha 1 on an opaque "Standard" material it
    // is 2000.
    if (renderQueue >= 0) return renderQueue;
    return IsTransparent() ? kTransparentQueue : kGeometryQueue;
}

void Material::SetFloat(std::string_view name, float value)
{
    if (RefuseEmptyName(name, "SetFloat")) return;
    FindOrAdd(floats, name).value = value;
}

float Material::GetFloat(std::string_view name, float fallback) const
{
    const MaterialFloat* f = FindNamed(floats, name);
    return f ? f->value : fallback;
}

void Material::SetColor(std::string_view name, Vec4 value)
{
    if (RefuseEmptyName(name, "SetColor")) return;
    if (IsBaseColorProperty(name))
        color = value;
    else
        FindOrAdd(colors, name).value = value;
}

Vec4 Material::GetColor(std::string_view name, Vec4 fallback) const
{
    // The base colour always exists, so `fallback` is ignored for its two names.
    if (IsBaseColorProperty(name)) return color;
    const MaterialColor* c = FindNamed(colors, name);
    return c ? c->value : fallback;
}

void Material::SetTexture(std::string_view name, Texture* texture)
{
    if (RefuseEmptyName(name, "SetTexture")) return;
    // A null texture under any other name still leaves an entry behind: GetTexture() then returns
    // nullptr while HasProperty() stays true.
    if (IsMainTextureProperty(name))
        mainTexture = texture;
    else
        FindOrAdd(textures, name).value = texture;
}

Texture* Material::GetTexture(std::string_view name) const
{
    if (IsMainTextureProperty(name)) return mainTexture.Get();
    const MaterialTexture* t = FindNamed(textures, name);
    return t ? t->value.Get() : nullptr;
}

bool Material::HasProperty(std::string_view name) const
{
    return IsBaseColorProperty(name) || IsMainTextureProperty(name) || FindNamed(floats, name) ||
           FindNamed(colors, name) || FindNamed(textures, name);
}

std::unique_ptr<Material> Material::Clone() const
{
    // The snapshot and version are not copied, so the clone counts its own changes from 0.
    auto copy = std::make_unique<Material>();
    copy->shader = shader;
    copy->color = color;
    copy->colorSpace = colorSpace;
    copy->mainTexture = mainTexture;
    copy->mainTextureOffset = mainTextureOffset;
    copy->mainTextureScale = mainTextureScale;
    copy->renderQueue = renderQueue;
    copy->transparent = transparent;
    copy->twoSided = twoSided;
    copy->floats = floats;
    copy->colors = colors;
    copy->textures = textures;
    return copy;
}

bool Material::MatchesSeen() const
{
    // Single values are compared first, so the list walks are skipped as soon as one of them
    // differs.
    const Seen& s = m_seen;
    return s.shader == shader && s.color == color && s.colorSpace == colorSpace && s.mainTexture == mainTexture.Id() &&
           s.mainTextureOffset == mainTextureOffset && s.mainTextureScale == mainTextureScale &&
           s.renderQueue == renderQueue && s.transparent == transparent && s.twoSided == twoSided &&
           SameFloats(s.floats, floats) && SameColors(s.colors, colors) && SameTextures(s.textures, textures);
}

void Material::TakeSeen() const
{
    // Copy-assignment keeps the snapshot's storage, so steady-state checks allocate nothing.
    m_seen.shader = shader;
    m_seen.color = color;
    m_seen.colorSpace = colorSpace;
    m_seen.mainTexture = mainTexture.Id();
    m_seen.mainTextureOffset = mainTextureOffset;
    m_seen.mainTextureScale = mainTextureScale;
    m_seen.renderQueue = renderQueue;
    m_seen.transparent = transparent;
    m_seen.twoSided = twoSided;
    m_seen.floats = floats;
    m_seen.colors = colors;
    m_seen.textures = textures;
}

std::uint32_t Material::Version() const
{
    // The first call only records a baseline and returns 0; edits made before it are not counted.
    // Without the flag, the empty snapshot would count as a change.
    if (!m_seenValid) {
        TakeSeen();
        m_seenValid = true;
    } else if (!MatchesSeen()) {
        // The snapshot is renewed with each increment, so several edits between two calls raise
        // the version by one, and a value changed and restored between calls goes unnoticed.
        TakeSeen();
        ++m_version;
    }
    return m_version;
}

} // namespace spy
