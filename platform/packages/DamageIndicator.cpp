#include "platform/packages/DamageIndicator.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiDrawContext.h"

#include <cmath>

namespace sky {

void DamageIndicator::Register(World& world, Transform& source) {
    if (auto* d = world.FindObjectOfType<DamageIndicator>()) d->Add(source);
}

void DamageIndicator::Add(Transform& source) {
    for (auto& i : m_indicators)
        if (i.source.Get() == &source) {
            i.lastPosition = source.position();
            i.age = 0;
            return;
        }
    m_indicators.push_back({Ref<Transform>(&source), source.position(), 0});
}

float DamageIndicator::AngleOf(const Indicator& ind) const {
    const Transform* ref = player.Get();
    if (!ref) {
        Camera* cam = Camera::Main(world());
        ref = cam ? &cam->transform() : &transform();
    }
    Vector3 target = ind.source ? ind.source->position() : ind.lastPosition;
    Vector3 fwd = ref->forward();
    fwd.y = 0;
    fwd = Vec::Normalized(fwd);
    if (fwd == Vector3(0)) fwd = Vec3::Forward;
    Vector3 right = Vec::Cross(Vec3::Up, fwd);
    Vector3 d = target - ref->position();
    return std::atan2(Vec::Dot(d, right), Vec::Dot(d, fwd)) * Mathf::Rad2Deg;
}

float DamageIndicator::AlphaOf(const Indicator& ind) const {
    return fadeTime <= 0 ? 0.0f : Mathf::Clamp01(1.0f - ind.age / fadeTime);
}

void DamageIndicator::Update() {
    float dt = world().time.unscaledDeltaTime;
    for (auto& i : m_indicators) {
        i.age += dt;
        if (Transform* s = i.source.Get()) i.lastPosition = s->position();
    }
    std::erase_if(m_indicators, [&](const Indicator& i) { return i.age >= fadeTime; });
}

void DamageIndicator::Draw(UiDrawContext& ctx, const Rect& r, float groupAlpha) {
    float k = ctx.scaleFactor();
    Vector2 centre = r.center();
    std::shared_ptr<Texture> tex = arrowSprite.asset ? arrowSprite.asset->texture : nullptr;
    for (const auto& ind : m_indicators) {
        float a = AngleOf(ind) * Mathf::Deg2Rad;
        Color c = DrawColor(groupAlpha);
        c.a *= AlphaOf(ind);
        if (c.a <= 0) continue;
        // Clockwise by the angle: straight ahead is up, to the right is right.
        auto place = [&](Vector2 local) {
            Vector2 p = (local + Vector2(0, radius)) * k;
            return centre + Vector2(p.x * std::cos(a) + p.y * std::sin(a), -p.x * std::sin(a) + p.y * std::cos(a));
        };
        float w = arrowSize.x * 0.5f, h = arrowSize.y * 0.5f;
        if (tex) {
            Vector2 corners[4] = {place({-w, -h}), place({w, -h}), place({w, h}), place({-w, h})};
            Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            ctx.DrawQuad(corners, uvs, tex, c);
        } else {
            ctx.FillConvex({place({0, h}), place({w, -h}), place({-w, -h})}, {}, nullptr, c);
        }
    }
}

void DamageIndicator::Reflect(TypeBuilder<DamageIndicator>& t) {
    t.Field("arrowSprite", &DamageIndicator::arrowSprite)
        .Field("arrowSize", &DamageIndicator::arrowSize)
        .Field("radius", &DamageIndicator::radius)
        .Field("fadeTime", &DamageIndicator::fadeTime)
        .Field("player", &DamageIndicator::player);
}

}  // namespace sky
