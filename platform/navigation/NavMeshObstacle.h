#pragma once
// A box that agents walk around: while the obstacle is enabled (and `carving` is set) the
// navigation mesh under its box is rebuilt with the box as a solid, so no polygon lies inside
// it and paths go around it. Meant for things that appear at run time after the mesh was
// baked or loaded: a car left in the street, a dropped crate.
//
// Cost: each change rebuilds the few tiles under the box (their geometry is collected again
// from the geometry source), in the navigation step of the frame in which the obstacle
// appeared, stopped moving, or went away. Agents are then re-placed on the mesh (one inside
// the box steps out to the nearest point) and keep their destinations. A moving obstacle is
// carved again only once it has held still for a frame.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sky {

template <class T> class TypeBuilder;

class NavMeshObstacle final : public Component {
public:
    // The box in the object's space, metres (the object's scale applies).
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};
    // Cut the box out of the mesh. Turning it off (or disabling the component) gives the
    // space back.
    bool carving = true;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<NavMeshObstacle>& t);

private:
    friend class NavigationSystem;
    friend struct NavObstacleAccess;
    bool m_registered = false;
    bool m_carved = false;          // m_carvedMin/Max hold the box now cut out of the mesh
    bool m_seen = false;            // m_seenMin/Max hold the box of the previous step
    Vector3 m_carvedMin{0}, m_carvedMax{0};
    Vector3 m_seenMin{0}, m_seenMax{0};
};

}  // namespace sky
