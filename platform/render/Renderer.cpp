/*
 * Resolves which material a renderer draws with and keeps it registered with RenderSystem while
 * enabled. The order is own copy, material set from code, material file, then the default.
 */
#include "platform/render/Renderer.h"

#include "platform/reflect/Registry.h"
#include "platform/render/RenderSystem.h"

namespace sky {

const Material& Renderer::sharedMaterial() const {
    if (m_instance) return *m_instance;
    if (m_shared) return *m_shared;
    if (sharedMaterialFile.asset) return *sharedMaterialFile.asset;
    return *Material::Default();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    m_shared = std::move(material);
    m_instance.reset();
}

Material& Renderer::material() {
    // Copies whatever sharedMaterial() resolves to at this moment; later changes to the shared one
    // no longer reach this renderer.
    if (!m_instance) m_instance = std::make_shared<Material>(sharedMaterial());
    return *m_instance;
}

void Renderer::OnEnable() { world().System<RenderSystem>().Add(*this); }
void Renderer::OnDisable() { world().System<RenderSystem>().Remove(*this); }

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
    t.Field("material", &Renderer::sharedMaterialFile)
        .Field("castShadows", &Renderer::castShadows)
        .Field("receiveShadows", &Renderer::receiveShadows);
}

}  // namespace sky
