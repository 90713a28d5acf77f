#include "engine/backends/sdl_gl/detail/DrawList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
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

constexpr float kNoLayer = std::numeric_limits<float>::quiet_NaN();

/// Bits of a non-negative float, which order like the values.
std::uint32_t DepthBits(float depth)
{
    if (!(depth > 0.0f)) return 0;
    return std::bit_cast<std::uint32_t>(depth);
}

/// Key layout, high to low: render queue (13 bits), sortingOrder (16), transparent (1), then
/// for opaque draws a state group (16) and a coarse depth (18) ascending, for transparent ones
/// the exact depth descending (32).
std::uint64_t SortKey(std::int32_t queue, std::int32_t sortingOrder, bool transparent, std::uint32_t state, float depth)
{
    auto q = static_cast<std::uint64_t>(std::clamp(queue, 0, 8191));
    auto order = static_cast<std::uint64_t>(std::clamp(sortingOrder, -32768, 32767) + 32768);
    std::uint64_t key = (q << 51) | (order << 35);
    std::uint32_t bits = DepthBits(depth);
    if (transparent) return key | (std::uint64_t{1} << 34) | static_cast<std::uint64_t>(~bits);
    return key | (static_cast<std::uint64_t>(state & 0xffffu) << 18) | static_cast<std::uint64_t>(bits >> 14);
}

/// Groups draws that share a material and texture next to each other.
std::uint32_t StateGroup(const Material* material, const Texture* texture, const Mesh* mesh)
{
    std::uint32_t h = material ? material->Id().slot : 0u;
    h = h * 0x9e3779b1u + (texture ? texture->Id().slot : 0u);
    h = h * 0x9e3779b1u + (mesh ? mesh->Id().slot : 0u);
    return h >> 16;
}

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
        if (p.x * corner.x + p.y * corner.y + p.z * corner.z + p.w < 0.0f) return false;
    }
    return true;
}

void DrawList::Clear()
{
    m_unsorted.clear();
    m_order.clear();
    m_items.clear();
    m_culled = 0;
}

bool DrawList::Resolve(const Renderer& renderer, DrawItem& item) const
{
    const Material* material = renderer.DrawMaterial();
    const MaterialPropertyBlock& block = renderer.PropertyBlock();
    const bool hasBlock = !block.IsEmpty();
    item.renderer = &renderer;
    item.material = material;
    item.block = hasBlock ? &block : nullptr;
    item.layerIndex = -1.0f;
    item.mesh = nullptr;
    item.sprite = nullptr;

    const TypeInfo& type = renderer.GetType();
    Vec4 color = material ? material->color : Vec4(1.0f);
    if (hasBlock) color = block.ResolveColor("_BaseColor", material, color);

    if (&type == &MeshRenderer::StaticType()) {
        const Mesh* mesh = static_cast<const MeshRenderer&>(renderer).mesh.Get();
        if (!mesh || mesh->indices.empty()) return false;
        item.mesh = mesh;
        item.texture =
            hasBlock ? block.ResolveTexture("_MainTex", material) : (material ? material->mainTexture.Get() : nullptr);
        item.textureTransform =
            material ? Vec4(material->mainTextureScale, material->mainTextureOffset) : Vec4(1, 1, 0, 0);
        float layer = kNoLayer;
        if (hasBlock) layer = block.GetFloat("_LayerIndex", kNoLayer);
        if (std::isnan(layer) && material && !material->floats.empty())
            layer = material->GetFloat("_LayerIndex", kNoLayer);
        if (!std::isnan(layer)) item.layerIndex = layer < 0.0f ? 0.0f : layer;
        item.alphaCutoff = 0.0f;
        if (material && !material->floats.empty()) item.alphaCutoff = material->GetFloat("_Cutoff", 0.0f);
        if (hasBlock) item.alphaCutoff = block.GetFloat("_Cutoff", item.alphaCutoff);
        item.transparent = (material && material->IsTransparent()) || color.w < 1.0f;
        item.lit =
            !material || (material->shader != "Unlit" && material->shader != "Sprite" && material->shader != "UI");
        item.twoSided = material && material->twoSided;
        item.colorSrgb = !material || material->colorSpace == ColorSpace::Srgb;
    } else if (&type == &SpriteRenderer::StaticType()) {
        const auto& sr = static_cast<const SpriteRenderer&>(renderer);
        const Sprite* sprite = sr.sprite.Get();
        if (!sprite) return false;
        const Texture* texture = sprite->texture.Get();
        if (hasBlock && block.HasProperty("_MainTex")) texture = block.GetTexture("_MainTex");
        Vec4 texels = sprite->TextureRect();
        if (!texture || texels.z <= 0.0f || texels.w <= 0.0f || texture->Width() <= 0 || texture->Height() <= 0)
            return false;
        item.sprite = sprite;
        item.texture = texture;
        Bounds local = sr.LocalBounds();
        item.quadRect = Vec4(local.min.x, local.min.y, local.max.x, local.max.y);
        Vec2 size(static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
        Vec2 uv0 = Vec2(texels.x, texels.y) / size;
        Vec2 uv1 = Vec2(texels.x + texels.z, texels.y + texels.w) / size;
        if (sr.flipX) std::swap(uv0.x, uv1.x);
        if (sr.flipY) std::swap(uv0.y, uv1.y);
        item.quadUv = Vec4(uv0, uv1);
        // Pictures work in sRGB, whatever the material writes.
        if (material && material->colorSpace == ColorSpace::Linear) color = LinearToSrgb(color);
        color *= sr.color;
        item.colorSrgb = true;
        // A sprite is a picture with see-through texels whatever its material says.
        item.transparent = true;
        item.lit = false;
        item.twoSided = true;
    } else {
        return false;
    }
    item.color = color;
    item.renderQueue = material && material->renderQueue >= 0
                           ? material->renderQueue
                           : (item.transparent ? Material::kTransparentQueue : Material::kGeometryQueue);
    return true;
}

void DrawList::Build(std::span<Renderer* const> renderers, const DrawView& view)
{
    m_unsorted.clear();
    m_order.clear();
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
        item.localToWorld = model;
        item.depth = glm::dot(world.Center() - view.position, view.forward);
        item.sortKey = SortKey(item.renderQueue, r->sortingOrder, item.transparent,
                               StateGroup(item.material, item.texture, item.mesh), item.depth);
        m_order.push_back({item.sortKey, static_cast<std::uint32_t>(m_unsorted.size() - 1)});
    }
    std::sort(m_order.begin(), m_order.end(), [](const SortEntry& a, const SortEntry& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    m_items.resize(m_order.size());
    for (std::size_t i = 0; i < m_order.size(); ++i) m_items[i] = m_unsorted[m_order[i].index];
}

} // namespace spy
