/*
 * Start applies application-wide settings and schedules LoadMainMenu, which passes the scene
 * change to the Loading object; without one, no load is requested.
 */
#include "game/flow/Splash.h"

#include "game/flow/Loading.h"

namespace skyline {

void Splash::Start() {
    world().application.sleepTimeout = sky::Application::NeverSleep;
    world().application.targetFrameRate = 300;
    // The method is named by text, so renaming it means changing this string too.
    Invoke("LoadMainMenu", SplashTime);
}

void Splash::LoadMainMenu() {
    if (Loading* loading = Loading::Instance()) loading->LoadScene("MainMenu");
}

void Splash::Reflect(sky::TypeBuilder<Splash>& t) {
    t.Field("SplashTime", &Splash::SplashTime).Op("LoadMainMenu", &Splash::LoadMainMenu);
}

}  // namespace skyline
