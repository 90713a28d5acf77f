#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace spy {

class RenderWorld;

/// Something drawn at its object's place. While it is enabled on an object active in the
/// hierarchy it is listed by RenderWorld, which a render backend walks each frame instead of
/// the scene. A draw uses LocalToWorld(), DrawMaterial(), PropertyBlock() and, for culling,
/// WorldBounds().
class Renderer : public Component {
    SPY_TYPE(Renderer, Component)

    ~Renderer() override;

    /// The shared material (a content asset); none draws with the backend's default for the
    /// renderer's kind. Writing it directly keeps an own copy made by GetMaterial().
    Handle<Material> material;
    /// Order among renderers of the same render queue: lower draws first (under higher). Default 0.
    std::int32_t sortingOrder = 0;

    /// The shared material, or nullptr.
    Material* SharedMaterial() const { return material.Get(); }
    /// Uses `shared` from now on and frees the renderer's own copy, if it had one.
    void SetSharedMaterial(Material* shared);
    /// The renderer's own copy of the shared material, made on the first call (a default
    /// material when there is no shared one) and kept until SetSharedMaterial or the renderer's
    /// end. Changing it changes this renderer only.
    Material* GetMaterial();
    /// Whether GetMaterial() made a copy that is still kept.
    bool HasOwnMaterial() const { return m_ownMaterial != nullptr; }
    /// Makes `own` this renderer's own material (freeing the one it had) and returns it; the
    /// renderer keeps it until the next SetSharedMaterial, AdoptOwnMaterial or its end.
    Material* AdoptOwnMaterial(std::unique_ptr<Material> own);
    /// Hands the own material (or nullptr) to the caller, who may give it back with
    /// AdoptOwnMaterial; meanwhile the renderer draws its shared material.
    std::unique_ptr<Material> ReleaseOwnMaterial() { return std::move(m_ownMaterial); }
    /// The material a draw uses: the own copy if GetMaterial() made one, else the shared one (may be nullptr).
    const Material* DrawMaterial() const { return m_ownMaterial ? m_ownMaterial.get() : material.Get(); }

    /// Replaces this renderer's overrides with a copy of `block`; an empty block removes them.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { m_block = block; }
    /// Copies this renderer's overrides into `out`.
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = m_block; }
    /// This renderer's overrides, without a copy.
    const MaterialPropertyBlock& PropertyBlock() const { return m_block; }

    /// Local to world space of the owner; what the draw's model matrix is.
    const Mat4& LocalToWorld() const;
    /// The drawn shape's box in the owner's local space.
    virtual Bounds LocalBounds() const = 0;
    /// The world-space box around LocalBounds() through the owner's transform.
    Bounds WorldBounds() const { return LocalBounds().Transformed(LocalToWorld()); }

    /// Whether RenderWorld lists this renderer now.
    bool InRenderWorld() const { return m_world != nullptr; }

protected:
    Renderer() = default;

    void OnEnable() override;
    void OnDisable() override;

    /// Shader of the material GetMaterial() makes when there is no shared one.
    virtual std::string_view DefaultShader() const { return "Standard"; }

private:
    friend class RenderWorld;

    std::unique_ptr<Material> m_ownMaterial;
    MaterialPropertyBlock m_block;
    RenderWorld* m_world = nullptr;
    std::uint32_t m_index = 0;
};

} // namespace spy
