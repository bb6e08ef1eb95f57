#pragma once
// Which mesh an object shows: a primitive by name or an OBJ file from content/.
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

#include <memory>

namespace sky {

template <class T> class TypeBuilder;

enum class PrimitiveType { None, Cube, Sphere, Capsule, Cylinder, Plane, Quad };
template <class E> struct EnumNames;
template <> struct EnumNames<PrimitiveType> {
    static constexpr const char* names[] = {"None", "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
};

class MeshFilter : public Component {
public:
    // The primitive shown when no mesh file is set.
    PrimitiveType primitive = PrimitiveType::Cube;
    // An OBJ file ("meshes/Car.obj"); takes precedence over the primitive.
    AssetRef<Mesh> meshFile;

    // The mesh in use: one set by code, else the file, else the primitive; may be null.
    std::shared_ptr<const Mesh> sharedMesh() const;
    void SetMesh(std::shared_ptr<const Mesh> mesh) { m_override = std::move(mesh); }

    static void Reflect(TypeBuilder<MeshFilter>& t);

private:
    std::shared_ptr<const Mesh> m_override;
};

}  // namespace sky
