/*
 * Lists a renderer in RenderWorld while it is enabled and manages the own material that draws
 * prefer over the shared one. m_world, set and cleared by RenderWorld, tells whether there is a
 * listing to undo.
 */
#include "engine/render/Renderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/RenderWorld.h"

namespace spy {

SPY_DEFINE_TYPE(Renderer)
{
    t.EditModeHooks();
    t.Field<&Renderer::material>("material");
    t.Field<&Renderer::sortingOrder>("sortingOrder");
}

Renderer::~Renderer()
{
    // The list holds raw pointers; after OnDisable m_world is already null and this does nothing.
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
    // DrawMaterial() prefers the own copy, which would otherwise hide the new shared material.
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

} // namespace spy
