/*
 * Turns enemy health into screen bars at draw time. Draw first calls Refresh, which empties m_bars
 * and passes each living enemy from the roster to Consider; that one drops enemies whose bar
 * should not show and stores the rest as pixel positions. Only m_seen lasts between frames,
 * holding each enemy's previous fraction and the time of its last loss.
 */
#include "game/enemies/EnemyHealthBars.h"

#include "game/enemies/AIController.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyRoster.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiDrawContext.h"

#include <algorithm>

namespace skyline {

using namespace sky;

void EnemyHealthBars::Consider(const Component& enemy, float fraction, Camera& cam, float width, float height) {
    Seen& seen = m_seen[enemy.GetInstanceID()];
    // Runs before the returns below, so a loss suffered out of view still starts the clock. A drop
    // from 1 to 0.6 at second 10 shows until second 14 by default; healing updates the fraction
    // without restarting the time.
    if (fraction < seen.fraction) seen.changedAt = world().time.time;
    seen.fraction = fraction;
    if (fraction >= 1 || fraction <= 0 || world().time.time - seen.changedAt > showSeconds) return;
    const Vector3 head = enemy.transform().position() + Vector3(0, headHeight, 0);
    if (Vec::Distance(head, cam.transform().position()) > maxDistance) return;
    const Vector3 p = cam.WorldToScreenPoint(head);
    // A point behind the camera can still project inside the screen bounds, hence the depth test.
    if (p.z <= 0 || p.x < 0 || p.x > width || p.y < 0 || p.y > height) return;
    m_bars.push_back({{p.x, p.y}, fraction});
}

void EnemyHealthBars::Refresh(float width, float height) {
    m_bars.clear();
    Camera* cam = camera ? camera.Get() : Camera::Main(world());
    if (!cam) return;
    const EnemyRoster& roster = world().System<EnemyRoster>();
    for (const AIController* enemy : roster.controllers())
        if (!enemy->isDead && enemy->maxHealth > 0)
            Consider(*enemy, std::clamp(enemy->health / enemy->maxHealth, 0.0f, 1.0f), *cam, width, height);
    for (const EnemyAI* enemy : roster.gunmen())
        if (!enemy->hasKilledEnemy) Consider(*enemy, enemy->HealthFraction(), *cam, width, height);
}

void EnemyHealthBars::Draw(UiDrawContext& ctx, const Rect&, float groupAlpha) {
    Refresh(static_cast<float>(ctx.screenWidth()), static_cast<float>(ctx.screenHeight()));
    const float w = barSize.x * ctx.scaleFactor(), h = barSize.y * ctx.scaleFactor();
    // Keeps the border at least one pixel wide when the canvas is scaled down.
    const float border = std::max(1.0f, h * 0.15f);
    const float alpha = groupAlpha * DrawColor(1).a;
    Color back = backColor, fill = fillColor;
    back.a *= alpha;
    fill.a *= alpha;
    for (const Bar& bar : m_bars) {
        const Rect outer{bar.screen.x - w * 0.5f - border, bar.screen.y - border, w + 2 * border, h + 2 * border};
        ctx.FillRect(outer, back);
        ctx.FillRect({bar.screen.x - w * 0.5f, bar.screen.y, w * bar.fraction, h}, fill);
    }
}

void EnemyHealthBars::Reflect(TypeBuilder<EnemyHealthBars>& t) {
    t.Field("camera", &EnemyHealthBars::camera)
        .Field("barSize", &EnemyHealthBars::barSize)
        .Field("headHeight", &EnemyHealthBars::headHeight)
        .Field("maxDistance", &EnemyHealthBars::maxDistance)
        .Field("showSeconds", &EnemyHealthBars::showSeconds)
        .Field("fillColor", &EnemyHealthBars::fillColor)
        .Field("backColor", &EnemyHealthBars::backColor);
}

}  // namespace skyline
