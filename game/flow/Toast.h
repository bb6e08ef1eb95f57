#pragma once
// A short line of text low on the screen for a moment, over menus and the HUD, as a phone shows
// when a tap cannot be answered ("No video is available right now"). One toast object serves
// the whole run: it lives in content/templates/flow/Toast.json, is placed among the objects
// that survive scene loads the first time a message is shown, and a newer message replaces the
// one showing.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Text.h"

#include <string>

namespace sky {
class World;
}

namespace skyline {

class Toast : public sky::Component {
public:
    // Shown while a message is up.
    sky::Ref<sky::GameObject> Panel;
    sky::Ref<sky::Text> Message;
    // Real seconds a message stays up; game time may stand still (a result card, a pause).
    float Seconds = 2.5f;
    // What a tap that asked for a rewarded video is told when none was ready.
    static constexpr const char* kNoVideo = "No video is available right now. Try again soon.";

    void Update() override;
    static void Reflect(sky::TypeBuilder<Toast>& t);

    // Shows `text` in `world`'s toast, placing it first if needed. Content without the template
    // (tests' own content folders) shows nothing; the text goes to the console either way.
    static void Show(sky::World& world, const std::string& text);

private:
    double m_hideAt = 0;
};

}  // namespace skyline
