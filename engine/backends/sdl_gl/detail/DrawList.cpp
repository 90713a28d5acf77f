/*
 * Turns a list of renderers into sorted draws without touching the GPU. Build and BuildCasters
 * share one path: a renderer is resolved into a DrawItem in m_unsorted, its key and index go into
 * m_order, and Sort copies the items in key order to m_items. Resolve takes material values from
 * InfoFor, which caches them for one build, so a changed material shows at the next one. Both
 * builds overwrite the same storage, so a list holds either camera draws or casters. Items keep
 * raw pointers to renderers, materials, meshes and matrices and own none of them.
 */
#include "engine/backends/sdl_gl/detail/DrawList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/spatial/Camera.h"

namespace spy {

namespace {

// Stands for a property that is not set, since an ordinary number, even a negative one, could be a
// set value. Test it with isnan: NaN compares unequal even to itself.
constexpr float kNoLayer = std::numeric_limits<float>::quiet_NaN();

/// Blended meshes of at least this alpha cast shadows; fainter ones (glass) cast none.
constexpr float kOpaqueEnoughToCast = 0.5f;

/// Bits of a non-negative float, which order like the values.
std::uint32_t DepthBits(float depth)
{
    // Negated so that NaN lands here too, along with zero and depths behind the camera; a negative
    // float's bits would order as a huge depth.
    if (!(depth > 0.0f)) return 0;
    return std::bit_cast<std::uint32_t>(depth);
}

/// Key layout, high to low: render queue (13 bits), sortingOrder (16), transparent (1), then
/// for opaque draws a state group (16) and a coarse depth (18) ascending, for transparent ones
/// the exact depth descending (32).
std::uint64_t SortKey(std::int32_t queue, std::int32_t sortingOrder, bool transparent, std::uint32_t state, float depth)
{
    // The clamps keep each field inside its bits; a negative order would otherwise spill into the
    // queue. Adding 32768 maps sortingOrder -1 to 32767 and 0 to 32768, so unsigned comparison
    // keeps the signed order.
    auto q = static_cast<std::uint64_t>(std::clamp(queue, 0, 8191));
    auto order = static_cast<std::uint64_t>(std::clamp(sortingOrder, -32768, 32767) + 32768);
    std::uint64_t key = (q << 51) | (order << 35);
    std::uint32_t bits = DepthBits(depth);
    // Inverting the bits puts far draws first: depth 2 gives 0xbfffffff, depth 1 the larger
    // 0xc07fffff. The inversion happens in 32 bits, so it cannot reach the transparent bit.
    if (transparent) return key | (std::uint64_t{1} << 34) | static_cast<std::uint64_t>(~bits);
    // Dropping 14 bits leaves the exponent and the top 9 mantissa bits, so depths between 1 and 2
    // are told apart in steps of 1/512.
    return key | (static_cast<std::uint64_t>(state & 0xffffu) << 18) | static_cast<std::uint64_t>(bits >> 14);
}

// Folds one value into a hash. Unsigned arithmetic wraps, and the order of the folds matters.
std::uint32_t Mix(std::uint32_t h, std::uint32_t v) { return (h ^ v) * 0x9e3779b1u + 0x7f4a7c15u; }

// Takes the slot rather than the address, so keys do not depend on where an object was allocated;
// null gives 0.
std::uint32_t SlotOf(const Object* o) { return o ? o->Id().slot : 0u; }

/// Puts draws that can go to the GPU as one next to each other: the same mesh and texture, drawn
/// with the same switches. The material itself does not count (its colour goes with each
/// instance), so that equal props in different colours still draw as one.
std::uint32_t StateGroup(const DrawItem& item)
{
    // Each switch has its own bit: a lit, two-sided draw with a cutoff gives 1 + 2 + 8 = 11.
    // Whether there is a cutoff or a layer counts here, not its value.
    const std::uint32_t flags = (item.lit ? 1u : 0u) | (item.twoSided ? 2u : 0u) | (item.mirrored ? 4u : 0u) |
                                (item.alphaCutoff > 0.0f ? 8u : 0u) | (item.layerIndex >= 0.0f ? 16u : 0u);
    const std::uint32_t h = Mix(Mix(Mix(0u, SlotOf(item.texture)), SlotOf(item.mesh)), flags);
    // Keeps the high bits, as the multiplication carries differences upwards. Different states can
    // share a value, so equal groups do not prove that two draws can be batched.
    return h >> 16;
}

// A scale of (-1, 1, 1) has determinant -1 and mirrors; (-1, -1, 1) has +1, being a half turn.
bool Mirrors(const Mat4& m) { return glm::determinant(glm::mat3(m)) < 0.0f; }

} // namespace

DrawView DrawView::FromCamera(const Camera& camera)
{
    DrawView v;
    v.view = camera.ViewMatrix();
    v.projection = camera.ProjectionMatrix();
    v.viewProjection = v.projection * v.view;
    v.position = camera.Owner().Position();
    v.forward = camera.Owner().Forward();
    return v;
}

void FrustumPlanes(const Mat4& m, Vec4 (&planes)[6])
{
    // Rows of the matrix; glm stores columns.
    Vec4 row[4];
    for (int r = 0; r < 4; ++r) row[r] = Vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
    // In clip space a point is inside when x, y and z lie between -w and w; x + w ≥ 0 is row 3
    // plus row 0 applied to the point. The planes are not normalised, so only the sign of a result
    // is meaningful, not its size as a distance.
    planes[0] = row[3] + row[0];
    planes[1] = row[3] - row[0];
    planes[2] = row[3] + row[1];
    planes[3] = row[3] - row[1];
    planes[4] = row[3] + row[2];
    planes[5] = row[3] - row[2];
}

bool BoxInFrustum(const Bounds& box, const Vec4 (&planes)[6])
{
    for (const Vec4& p : planes) {
        // The corner furthest along the plane's normal decides.
        Vec3 corner{p.x >= 0.0f ? box.max.x : box.min.x, p.y >= 0.0f ? box.max.y : box.min.y,
                    p.z >= 0.0f ? box.max.z : box.min.z};
        // If even that corner is outside, the whole box is: for the plane (1, 0, 0, 1), a box with
        // max.x = -2 gives -2 + 1 = -1. A corner on the plane counts as inside.
        if (p.x * corner.x + p.y * corner.y + p.z * corner.z + p.w < 0.0f) return false;
    }
    // Passing the six tests does not prove overlap: a box near a frustum edge can be outside and
    // still pass, which costs a draw but loses no visible one.
    return true;
}

// Leaves the material table alone, as the next build empties m_infos and outdates the slots by
// raising the stamp.
void DrawList::Clear()
{
    m_unsorted.clear();
    m_order.clear();
    m_items.clear();
    m_culled = 0;
    m_casterBounds = {};
}

// The returned reference points into m_infos, so a later call that adds a material can invalidate
// it. Null is a key like any other and keeps the MaterialInfo defaults: white, lit, queue -1.
const DrawList::MaterialInfo& DrawList::InfoFor(const Material* material)
{
    // Pointers hash by their address bits above the allocation alignment.
    const auto address = reinterpret_cast<std::uintptr_t>(material);
    // The mask works only for a power-of-two size above zero; both builds size an empty table to
    // 64 before they resolve anything.
    std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = (address >> 4) * 0x9e3779b97f4a7c15ull >> 40 & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.stamp == m_stamp && slot.material == material) return m_infos[slot.info];
        // Another material holds this slot, so probing moves on. It ends because at least half the
        // slots are free, and a slot with an older stamp counts as free.
        if (slot.stamp == m_stamp) continue;
        slot = {material, static_cast<std::uint32_t>(m_infos.size()), m_stamp};
        break;
    }
    MaterialInfo& info = m_infos.emplace_back();
    info.material = material;
    if (material) {
        info.texture = material->mainTexture.Get();
        info.srgb = material->colorSpace == ColorSpace::Srgb;
        info.linearColor = info.srgb ? SrgbToLinear(material->color) : material->color;
        info.textureTransform = Vec4(material->mainTextureScale, material->mainTextureOffset);
        if (!material->floats.empty()) {
            const float layer = material->GetFloat("_LayerIndex", kNoLayer);
            // A negative layer becomes 0, because a value below 0 marks a draw without layers.
            if (!std::isnan(layer)) info.layer = layer < 0.0f ? 0.0f : layer;
            info.cutoff = material->GetFloat("_Cutoff", 0.0f);
        }
        info.transparent = material->IsTransparent();
        info.picture = material->shader == "Sprite" || material->shader == "UI";
        info.lit = !info.picture && material->shader != "Unlit";
        info.renderQueue = material->renderQueue;
        info.twoSided = material->twoSided;
    }
    // Keep the table at most half full, so probes stay short; growing re-places the entries.
    if (m_infos.size() * 2 > m_slots.size()) {
        std::vector<Slot> old;
        old.swap(m_slots);
        // With 64 slots, the 33rd material doubles the table to 128. The mask changes with the
        // size, so the entries are placed afresh from m_infos.
        m_slots.assign(old.size() * 2, Slot{});
        mask = m_slots.size() - 1;
        for (std::uint32_t k = 0; k < m_infos.size(); ++k) {
            const auto a = reinterpret_cast<std::uintptr_t>(m_infos[k].material);
            std::size_t i = (a >> 4) * 0x9e3779b97f4a7c15ull >> 40 & mask;
            while (m_slots[i].stamp == m_stamp) i = (i + 1) & mask;
            m_slots[i] = {m_infos[k].material, k, m_stamp};
        }
    }
    return m_infos.back();
}

// Returns false when there is nothing to draw, with the item possibly half filled, so the caller
// must drop it. Matrix, mirroring, depth and key are left to the builds.
bool DrawList::Resolve(const Renderer& renderer, DrawItem& item)
{
    const Material* material = renderer.DrawMaterial();
    const MaterialInfo& info = InfoFor(material);
    const MaterialPropertyBlock& block = renderer.PropertyBlock();
    const bool hasBlock = !block.IsEmpty();
    item.renderer = &renderer;
    item.material = material;
    item.block = hasBlock ? &block : nullptr;
    item.layerIndex = -1.0f;
    item.mesh = nullptr;
    item.sprite = nullptr;

    const TypeInfo& type = renderer.GetType();
    if (&type == &MeshRenderer::StaticType()) {
        const Mesh* mesh = static_cast<const MeshRenderer&>(renderer).mesh.Get();
        if (!mesh || mesh->indices.empty()) return false;
        item.mesh = mesh;
        item.texture = info.texture;
        item.color = info.linearColor;
        item.layerIndex = info.layer;
        item.alphaCutoff = info.cutoff;
        if (hasBlock) {
            if (block.HasProperty("_BaseColor")) {
                const Vec4 c = block.GetColor("_BaseColor");
                item.color = info.srgb ? SrgbToLinear(c) : c;
            }
            item.texture = block.ResolveTexture("_MainTex", material);
            const float layer = block.GetFloat("_LayerIndex", kNoLayer);
            if (!std::isnan(layer)) item.layerIndex = layer < 0.0f ? 0.0f : layer;
            item.alphaCutoff = block.GetFloat("_Cutoff", item.alphaCutoff);
        }
        item.textureTransform = info.textureTransform;
        // Decided after the overrides, so a block colour with alpha 0.5 makes the draw blended
        // even if its material is opaque.
        item.transparent = info.transparent || item.color.w < 1.0f;
        item.lit = info.lit;
        item.twoSided = info.twoSided;
    } else if (&type == &SpriteRenderer::StaticType()) {
        const auto& sr = static_cast<const SpriteRenderer&>(renderer);
        const Sprite* sprite = sr.sprite.Get();
        if (!sprite) return false;
        const Texture* texture = sprite->texture.Get();
        if (hasBlock && block.HasProperty("_MainTex")) texture = block.GetTexture("_MainTex");
        Vec4 texels = sprite->TextureRect();
        // The last two parts of the rect are its width and height. Empty sizes stop here, ahead of
        // the division by the texture's size.
        if (!texture || texels.z <= 0.0f || texels.w <= 0.0f || texture->Width() <= 0 || texture->Height() <= 0)
            return false;
        item.sprite = sprite;
        item.texture = texture;
        Bounds local = sr.LocalBounds();
        item.quadRect = Vec4(local.min.x, local.min.y, local.max.x, local.max.y);
        Vec2 size(static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
        // For a 256 × 128 texture, the rect (64, 32, 64, 32) gives uv0 = (0.25, 0.25) and uv1 =
        // (0.5, 0.5); flipX then swaps 0.25 and 0.5 in x alone.
        Vec2 uv0 = Vec2(texels.x, texels.y) / size;
        Vec2 uv1 = Vec2(texels.x + texels.z, texels.y + texels.w) / size;
        if (sr.flipX) std::swap(uv0.x, uv1.x);
        if (sr.flipY) std::swap(uv0.y, uv1.y);
        item.quadUv = Vec4(uv0, uv1);
        Vec4 color = material ? material->color : Vec4(1.0f);
        if (hasBlock) color = block.ResolveColor("_BaseColor", material, color);
        // Pictures work in sRGB, whatever the material writes.
        if (!info.srgb) color = LinearToSrgb(color);
        item.color = color * sr.color;
        // A sprite is a picture with see-through texels whatever its material says.
        item.transparent = true;
        item.lit = false;
        item.twoSided = true;
    } else {
        return false;
    }
    item.renderQueue = info.renderQueue >= 0
                           ? info.renderQueue
                           : (item.transparent ? Material::kTransparentQueue : Material::kGeometryQueue);
    return true;
}

void DrawList::Sort()
{
    // std::sort is not stable, so the index settles equal keys.
    std::sort(m_order.begin(), m_order.end(), [](const SortEntry& a, const SortEntry& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    m_items.resize(m_order.size());
    for (std::size_t i = 0; i < m_order.size(); ++i) m_items[i] = m_unsorted[m_order[i].index];
}

void DrawList::Build(std::span<Renderer* const> renderers, const DrawView& view)
{
    m_unsorted.clear();
    m_order.clear();
    m_infos.clear();
    if (m_slots.empty()) m_slots.resize(64);
    // Outdates the slots of earlier builds in one step. It must go with clearing m_infos, since a
    // slot that still matched would index into the emptied vector.
    ++m_stamp;
    m_culled = 0;
    Vec4 planes[6];
    FrustumPlanes(view.viewProjection, planes);
    for (Renderer* r : renderers) {
        if (!r || r->IsDestroying()) continue;
        const Mat4& model = r->LocalToWorld();
        Bounds world = r->LocalBounds().Transformed(model);
        if (!BoxInFrustum(world, planes)) {
            ++m_culled;
            continue;
        }
        DrawItem& item = m_unsorted.emplace_back();
        if (!Resolve(*r, item)) {
            m_unsorted.pop_back();
            continue;
        }
        item.localToWorld = &model;
        // Has to be set before the key is made, because StateGroup reads it.
        item.mirrored = Mirrors(model);
        item.depth = glm::dot(world.Center() - view.position, view.forward);
        item.sortKey = SortKey(item.renderQueue, r->sortingOrder, item.transparent, StateGroup(item), item.depth);
        m_order.push_back({item.sortKey, static_cast<std::uint32_t>(m_unsorted.size() - 1)});
    }
    Sort();
}

// Makes no frustum test, since an object out of view can still throw a shadow into it;
// CulledCount() is 0 afterwards.
void DrawList::BuildCasters(std::span<Renderer* const> renderers)
{
    m_unsorted.clear();
    m_order.clear();
    m_infos.clear();
    if (m_slots.empty()) m_slots.resize(64);
    ++m_stamp;
    m_culled = 0;
    bool any = false;
    for (Renderer* r : renderers) {
        if (!r || r->IsDestroying()) continue;
        DrawItem& item = m_unsorted.emplace_back();
        // A blended mesh that is mostly opaque (a blink's colour over a prop) keeps its shadow.
        if (!Resolve(*r, item) || !item.mesh || (item.transparent && item.color.w < kOpaqueEnoughToCast)) {
            m_unsorted.pop_back();
            continue;
        }
        const Mat4& model = r->LocalToWorld();
        const Bounds world = r->LocalBounds().Transformed(model);
        // The first caster sets the box; joining it to a zero box would drag the origin in.
        m_casterBounds =
            any ? Bounds{glm::min(m_casterBounds.min, world.min), glm::max(m_casterBounds.max, world.max)} : world;
        any = true;
        item.localToWorld = &model;
        item.mirrored = Mirrors(model);
        // Only an alpha test needs the texture in the shadow pass; without one the mesh alone groups.
        const bool tested = item.alphaCutoff > 0.0f;
        std::uint32_t h = Mix(Mix(0u, SlotOf(item.mesh)), tested ? SlotOf(item.texture) : 0u);
        h = Mix(h, (item.twoSided ? 1u : 0u) | (item.mirrored ? 2u : 0u) | (tested ? 4u : 0u));
        // The key is the hash alone, so like casters stand together but the sequence of groups
        // means nothing.
        item.sortKey = h;
        m_order.push_back({item.sortKey, static_cast<std::uint32_t>(m_unsorted.size() - 1)});
    }
    if (!any) m_casterBounds = {};
    Sort();
}

} // namespace spy
