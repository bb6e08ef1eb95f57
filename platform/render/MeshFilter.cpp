/*
 * Resolves the mesh an object shows, and registers the two choices that are stored as fields.
 */
#include "platform/render/MeshFilter.h"

#include "platform/reflect/Registry.h"

namespace sky {

std::shared_ptr<const Mesh> MeshFilter::sharedMesh() const {
    if (m_override) return m_override;
    if (meshFile.asset) return meshFile.asset;
    if (primitive == PrimitiveType::None) return nullptr;
    // The enum value indexes names, so both lists must keep the same order.
    return Mesh::Primitive(EnumNames<PrimitiveType>::names[static_cast<size_t>(primitive)]);
}

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) {
    t.Field("primitive", &MeshFilter::primitive).Field("mesh", &MeshFilter::meshFile);
}

}  // namespace sky
