/*
 * Answers what the canvas groups on and above an object add up to. The three queries share one
 * upward walk and differ in what they accumulate and whether they stop early. Nothing is cached,
 * so a changed group takes effect at the next query.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Registry.h"

namespace sky {

namespace {
// Visits the enabled groups from the object upwards until one ignores its parents.
template <class F> void ForGroups(const GameObject& object, F&& f) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* g = ComponentCast<CanvasGroup>(c.get()); g && g->IsAlive() && g->enabled()) {
                // The group is applied before its ignoreParentGroups is tested, so an ignoring
                // group still counts itself and cuts off only what comes after it.
                if (!f(*g) || g->ignoreParentGroups) return;
            }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float a = 1;
    // Each alpha is clamped on its own, so a group set to 2 cannot brighten one at 0.5.
    ForGroups(object, [&](const CanvasGroup& g) { a *= Mathf::Clamp01(g.alpha); return true; });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    bool ok = true;
    // Returning ok ends the walk at the first refusal, since no group higher up can undo it.
    ForGroups(object, [&](const CanvasGroup& g) { ok = ok && g.interactable; return ok; });
    return ok;
}

bool CanvasGroup::BlocksRaycasts(const GameObject& object) {
    bool ok = true;
    ForGroups(object, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; return ok; });
    return ok;
}

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace sky
