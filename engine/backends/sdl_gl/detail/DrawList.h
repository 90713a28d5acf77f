#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/Sprite.h"

namespace spy {

class Camera;
class Material;
class MaterialPropertyBlock;
class Mesh;
class Renderer;
class Sprite;
class Texture;

/// What one camera sees: its matrices and where it stands, for culling and sorting.
struct DrawView {
    /// World to camera space.
    Mat4 view{1.0f};
    /// Camera to OpenGL clip space.
    Mat4 projection{1.0f};
    /// projection × view.
    Mat4 viewProjection{1.0f};
    /// The camera's position and forward in world space; depths are measured along forward.
    Vec3 position{0.0f};
    Vec3 forward{kForward};

    /// The view of a camera as it is now (its matrices use the live world's screen).
    static DrawView FromCamera(const Camera& camera);
};

/// One draw of a renderer, with every value it needs resolved: the property block's overrides
/// over the material's values over the renderer kind's defaults.
struct DrawItem {
    /// The model matrix (the renderer's own, valid while its transform does not change).
    const Mat4* localToWorld = nullptr;
    /// The renderer drawn.
    const Renderer* renderer = nullptr;
    /// The triangles of a MeshRenderer; nullptr for a sprite, which draws `quadRect`.
    const Mesh* mesh = nullptr;
    /// The sprite of a SpriteRenderer, else nullptr.
    const Sprite* sprite = nullptr;
    /// The material drawn with, or nullptr for the kind's default.
    const Material* material = nullptr;
    /// The renderer's overrides, or nullptr when it has none.
    const MaterialPropertyBlock* block = nullptr;
    /// The main texture ("_MainTex", the sprite's texture for sprites), or nullptr.
    const Texture* texture = nullptr;
    /// Meshes: the base colour in linear light (decoded from sRGB when the material writes it
    /// so). Sprites: the colour as pictures use it, sRGB, times the sprite's tint.
    Vec4 color{1.0f};
    /// Mesh texture coordinates become uv × (x, y) + (z, w): the material's scale and offset.
    Vec4 textureTransform{1.0f, 1.0f, 0.0f, 0.0f};
    /// The layer of a layered main texture (see GlRenderer), or -1 when the draw is not layered.
    float layerIndex = -1.0f;
    /// Fragments whose alpha (colour × texture × vertex colour) is below this are not drawn
    /// ("_Cutoff"); 0 draws them all.
    float alphaCutoff = 0.0f;
    /// Sprites: the rectangle in local XY (min x, min y, max x, max y), flips included.
    Vec4 quadRect{0.0f};
    /// Sprites: texture coordinates at quadRect's min and max corners (swapped by flips).
    Vec4 quadUv{0.0f};
    /// Draw order key: render queue, sorting order, then state and depth (see DrawList).
    std::uint64_t sortKey = 0;
    /// Distance of the bounds' centre along the camera's forward.
    float depth = 0.0f;
    /// The material's render queue, or the default one for an opaque or blended draw.
    std::int32_t renderQueue = 0;
    /// Alpha blended (drawn without depth writes).
    bool transparent = false;
    /// Shaded by the light ("Standard"), or drawn in its plain colour.
    bool lit = true;
    /// Meshes: back faces draw too (the material's `twoSided`); sprites always show both sides.
    bool twoSided = false;
    /// The model matrix mirrors (a negative determinant), which turns the winding over.
    bool mirrored = false;
};

/// The per-frame list of draws for one camera, built without touching the GPU: it walks the
/// listed renderers, drops those whose WorldBounds lie outside the camera's frustum (or that
/// have nothing to draw), and sorts the rest by render queue, then sortingOrder; within that,
/// opaque draws go grouped by mesh, texture and drawing switches (so that draws the GPU can take
/// as one stand together, whatever their colours), front to back inside a group, and
/// transparent ones back to front. Ties keep the renderers' listed order. Reuses its storage: once it has grown to the
/// scene, building allocates nothing.
///
/// It also collects the frame's shadow casters: every opaque mesh draw (and blended one of alpha
/// 0.5 or more), wherever it is, with the box around them all (BuildCasters).
class DrawList {
public:
    /// Rebuilds the list from `renderers` (RenderWorld::Renderers()) for `view`.
    void Build(std::span<Renderer* const> renderers, const DrawView& view);
    /// Rebuilds the list as the shadow-casting mesh draws of `renderers` (culled by nothing), grouped by
    /// mesh and alpha test, with CasterBounds() around them.
    void BuildCasters(std::span<Renderer* const> renderers);

    /// The draws in order.
    std::span<const DrawItem> Items() const { return m_items; }
    /// Renderers the last Build skipped as outside the view.
    std::size_t CulledCount() const { return m_culled; }
    /// The world box around the draws of the last BuildCasters (zero when there were none).
    const Bounds& CasterBounds() const { return m_casterBounds; }
    /// Empties the list (keeps the storage).
    void Clear();

private:
    struct SortEntry {
        std::uint64_t key;
        std::uint32_t index;
    };
    /// A material's values as draws use them, resolved once per build.
    struct MaterialInfo {
        const Material* material = nullptr;
        const Texture* texture = nullptr;
        Vec4 linearColor{1.0f};
        Vec4 textureTransform{1.0f, 1.0f, 0.0f, 0.0f};
        float layer = -1.0f;
        float cutoff = 0.0f;
        std::int32_t renderQueue = -1;
        std::uint32_t group = 0;
        bool srgb = true;
        bool transparent = false;
        bool lit = true;
        bool twoSided = false;
        bool picture = false;
    };
    const MaterialInfo& InfoFor(const Material* material);
    bool Resolve(const Renderer& renderer, DrawItem& item);
    void Sort();

    std::vector<DrawItem> m_unsorted;
    std::vector<SortEntry> m_order;
    std::vector<DrawItem> m_items;
    std::size_t m_culled = 0;
    Bounds m_casterBounds;

    // The materials of this build: `m_infos` in the order met, found through an open-addressed
    // table of indices into it (`m_slots`, a power of two long), stamped with the build that
    // filled each slot so that a new build needs no clearing.
    std::vector<MaterialInfo> m_infos;
    struct Slot {
        const Material* material = nullptr;
        std::uint32_t info = 0;
        std::uint32_t stamp = 0;
    };
    std::vector<Slot> m_slots;
    std::uint32_t m_stamp = 0;
};

/// The six planes of the frustum of `viewProjection` (OpenGL clip space), each (normal, d) with
/// the inside where dot(normal, p) + d ≥ 0.
void FrustumPlanes(const Mat4& viewProjection, Vec4 (&planes)[6]);
/// Whether any part of the box may lie inside the planes.
bool BoxInFrustum(const Bounds& box, const Vec4 (&planes)[6]);

} // namespace spy
