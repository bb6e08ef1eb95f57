#pragma once
// Tells the player when progress cannot be saved (the settings file is unusable or a write to
// it failed): a small banner at the top of every screen, over menus and the HUD, carrying the
// reason, and gone again once saving works. It lives in content/templates/flow/SaveNotice.json
// and is placed among the objects that survive scene loads the first time a problem shows, so
// no scene has to carry it.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Text.h"

#include <string>

namespace sky {
class World;
}

namespace skyline {

class SaveNotice : public sky::Component {
public:
    // Shown while there is a problem.
    sky::Ref<sky::GameObject> Panel;
    sky::Ref<sky::Text> Message;

    void Update() override;
    static void Reflect(sky::TypeBuilder<SaveNotice>& t);

    // Watches `world` and places the notice when its progress first cannot be saved.
    static void InstallIn(sky::World& world);

private:
    std::string m_shown;
    double m_nextCheck = 0;
};

}  // namespace skyline
