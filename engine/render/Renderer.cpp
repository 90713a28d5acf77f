#include "engine/render/Renderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SpriteRenderer.h"

namespace spy {

SPY_DEFINE_TYPE(Renderer)
{
    t.Field<&Renderer::material>("material");
    t.Field<&Renderer::sortingOrder>("sortingOrder");
}

SPY_DEFINE_TYPE(MeshRenderer) { t.Field<&MeshRenderer::mesh>("mesh"); }

SPY_DEFINE_TYPE(SpriteRenderer)
{
    t.Field<&SpriteRenderer::sprite>("sprite");
    t.Field<&SpriteRenderer::color>("color");
    t.Field<&SpriteRenderer::flipX>("flipX");
    t.Field<&SpriteRenderer::flipY>("flipY");
}

Renderer::~Renderer()
{
    if (m_world) m_world->Remove(*this);
}

void Renderer::OnEnable() { RenderWorld::Current().Add(*this); }

void Renderer::OnDisable()
{
    if (m_world) m_world->Remove(*this);
}

void Renderer::SetSharedMaterial(Material* shared)
{
    material = shared;
    m_ownMaterial.reset();
}

Material* Renderer::GetMaterial()
{
    if (!m_ownMaterial) {
        if (const Material* shared = material.Get()) {
            m_ownMaterial = shared->Clone();
        } else {
            m_ownMaterial = std::make_unique<Material>();
            m_ownMaterial->shader = std::string(DefaultShader());
        }
    }
    return m_ownMaterial.get();
}

Material* Renderer::AdoptOwnMaterial(std::unique_ptr<Material> own)
{
    m_ownMaterial = std::move(own);
    return m_ownMaterial.get();
}

const Mat4& Renderer::LocalToWorld() const { return Owner().LocalToWorld(); }

Bounds MeshRenderer::LocalBounds() const
{
    const Mesh* m = mesh.Get();
    return m ? Bounds{m->boundsMin, m->boundsMax} : Bounds{};
}

Bounds SpriteRenderer::LocalBounds() const
{
    const Sprite* s = sprite.Get();
    if (!s) return {};
    Vec2 size = s->WorldSize();
    // The pivot sits at the origin; a flip mirrors the rectangle about it.
    Vec2 lo = -s->pivot * size;
    Vec2 hi = (Vec2(1.0f) - s->pivot) * size;
    if (flipX) {
        float x = lo.x;
        lo.x = -hi.x;
        hi.x = -x;
    }
    if (flipY) {
        float y = lo.y;
        lo.y = -hi.y;
        hi.y = -y;
    }
    return {Vec3(lo, 0.0f), Vec3(hi, 0.0f)};
}

} // namespace spy
