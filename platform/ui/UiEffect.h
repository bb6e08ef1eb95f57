#pragma once
// A component that changes how its object's UI subtree is drawn (the dissolve effect): the UI
// calls Begin before drawing the object and its children and End after them.
#include "platform/core/Component.h"

namespace sky {

class UiDrawContext;

class UiEffect : public Component {
public:
    virtual void BeginEffect(UiDrawContext& ctx) = 0;
    virtual void EndEffect(UiDrawContext& ctx) = 0;
};

}  // namespace sky
