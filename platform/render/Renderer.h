#pragma once
// The base of everything that draws in the 3D pass: mesh renderers, line renderers, particle
// renderers and articulated figures. A renderer draws while it is enabled and its object is
// active; it takes part in every camera's frame through Collect.
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/render/Material.h"

#include <memory>

namespace sky {

template <class T> class TypeBuilder;
class FrameBuilder;

class Renderer : public Component {
public:
    // The shared material file (may be empty: the default white material).
    AssetRef<Material> sharedMaterialFile;
    bool castShadows = true;
    bool receiveShadows = true;

    // The material shared with other renderers of the same file (or this object's own copy
    // once material() has been called).
    const Material& sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy of its material, made on first call; changing it affects this
    // object only. The reference stays valid for the renderer's lifetime.
    Material& material();
    bool hasMaterialInstance() const { return m_instance != nullptr; }

    // Adds this renderer's geometry to the frame being built for one camera.
    virtual void Collect(FrameBuilder& frame) = 0;

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Renderer>& t);

private:
    friend class RenderSystem;
    std::shared_ptr<Material> m_instance;
    std::shared_ptr<Material> m_shared;
    int m_slot = -1;  // index in the render system's list while registered
};

}  // namespace sky
