#pragma once
// The first scene's start: keeps the screen on, aims for 300 frames per second and, after
// SplashTime seconds of game time, loads "MainMenu" through the loading screen.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class Splash : public sky::Component {
public:
    // Seconds of game time before the main menu loads.
    float SplashTime = 3;

    void LoadMainMenu();

    void Start() override;
    static void Reflect(sky::TypeBuilder<Splash>& t);
};

}  // namespace skyline
