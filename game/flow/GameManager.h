#pragma once
// A scene singleton with no behaviour of its own: a well-known object scenes can carry.
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class GameManager : public sky::Component {
public:
    static GameManager* Instance() { return instance.Get(); }
    void Awake() override { instance.Claim(this); }
    static void Reflect(sky::TypeBuilder<GameManager>&) {}

private:
    static inline sky::SceneSingleton<GameManager> instance;
};

}  // namespace skyline
