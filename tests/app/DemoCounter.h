#pragma once
// The component of the app fixtures: counts frames and quits the game on request.
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

#include <string>

namespace sky::test {

class DemoCounter : public Component {
public:
    int count = 0;
    int perFrame = 0;
    std::string label;
    // Quits the game when count reaches this (0: never).
    int quitAt = 0;

    void Update() override {
        count += perFrame;
        if (quitAt > 0 && count >= quitAt) world().application.Quit();
    }
    void Add(int n) { count += n; }
    void Reset() {
        world().console().Log("DemoCounter: reset at " + std::to_string(count));
        count = 0;
    }

    static void Reflect(TypeBuilder<DemoCounter>& t) {
        t.Field("count", &DemoCounter::count)
            .Field("perFrame", &DemoCounter::perFrame)
            .Field("label", &DemoCounter::label)
            .Field("quitAt", &DemoCounter::quitAt)
            .Op("Add", &DemoCounter::Add)
            .Op("Reset", &DemoCounter::Reset);
    }
};

inline void RegisterDemoCounter() { Registry::Get().Register<DemoCounter>("DemoCounter"); }

}  // namespace sky::test
