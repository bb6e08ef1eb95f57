#pragma once
// Fades and switches off a UI subtree: its alpha multiplies every graphic below it (and the
// alpha of groups below it); when not interactable no widget below responds; when it does not
// block raycasts the pointer passes through everything below to what lies underneath.
// ignoreParentGroups starts a fresh chain at this group.
#include "platform/core/Component.h"

namespace sky {

template <class T> class TypeBuilder;

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Product of the alphas of this group and the enabled groups above, up to an ignoring one.
    static float EffectiveAlpha(const GameObject& object);
    // Whether every enabled group above (and on) the object allows interaction / raycasts.
    static bool AllowsInteraction(const GameObject& object);
    static bool BlocksRaycasts(const GameObject& object);

    static void Reflect(TypeBuilder<CanvasGroup>& t);
};

}  // namespace sky
