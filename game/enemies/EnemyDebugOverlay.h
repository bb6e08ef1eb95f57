#pragma once
// The developers' view of the enemies, drawn in the game window with line renderers and off by
// default: `toggleKey` (F3) switches it. For each listed enemy that asks for it (AIController
// with EnableDebug; a gunman whose AIData sets drawRays or drawOverlapSphere) it draws
//   - the state-machine enemy's ranges as rings at its feet: attack range (punching red,
//     shooting yellow), chase radius (green), detection range (black), random patrol radius
//     (cyan), and its view cone (blue rays with chords);
//   - the gunman's sight rays of the latest sweep (blue, drawRays), its sight sphere (white
//     ring, drawOverlapSphere) and its hearing range (magenta ring, when it can hear);
//   - the nav path to each enemy's destination (orange), and a post above its head coloured by
//     its state (idle grey, patrol green, chase orange, attack red).
// Lines are pooled children of this object; nothing is drawn or allocated while it is off.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/input/KeyCode.h"
#include "platform/reflect/Registry.h"

#include <vector>

namespace sky {
class LineRenderer;
}

namespace skyline {

class EnemyDebugOverlay : public sky::Component {
public:
    int toggleKey = static_cast<int>(sky::KeyCode::F3);
    bool showing = false;
    // Metres across each line.
    float lineWidth = 0.04f;

    void Toggle() { showing = !showing; }
    // Lines drawn in the latest frame.
    int lineCount() const { return m_used; }

    void Update() override;
    void LateUpdate() override;
    static void Reflect(sky::TypeBuilder<EnemyDebugOverlay>& t);

private:
    void Line(const std::vector<sky::Vector3>& points, const sky::Color& color, bool loop = false);
    void Ring(const sky::Vector3& centre, float radius, const sky::Color& color);
    void Cone(const sky::Transform& from, float fieldOfViewAngle, float range, const sky::Color& color);
    void Path(const sky::Vector3& from, const sky::Vector3& to);
    void Post(const sky::Vector3& feet, const sky::Color& color);
    void HideFrom(int index);

    std::vector<sky::LineRenderer*> m_pool;
    int m_used = 0;
    std::vector<sky::Vector3> m_points;
};

}  // namespace skyline
