#include "platform/ui/UiModule.h"

#include "platform/control/ControlConsole.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Registry.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"

namespace sky {

namespace {

std::string PathOf(const GameObject& go) {
    std::string path = go.name();
    for (const Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

nlohmann::json RectJson(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

void RegisterUiModule(Registry& registry) {
    RegisterRenderModule(registry);
    registry.Register<Canvas>("Canvas");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<Graphic>("Graphic");
    registry.Register<Text, Graphic>("Text");
    registry.Register<Image, Graphic>("Image");
    registry.Register<Selectable>("Selectable");
    registry.Register<Button, Selectable>("Button");
    registry.Register<Slider, Selectable>("Slider");
    registry.Register<Toggle, Selectable>("Toggle");

    static bool handlersAdded = false;
    if (handlersAdded) return;
    handlersAdded = true;

    // {"op": "ui"}: every visible graphic in draw order with its screen rectangle (pixels,
    // bottom-left origin), its label text and, for widgets, whether they respond.
    ControlConsole::AddGlobalHandler("ui", [](World& world, const nlohmann::json&, nlohmann::json& answer) {
        nlohmann::json list = nlohmann::json::array();
        auto* ui = world.FindSystem<UiSystem>();
        if (ui)
            for (const auto& item : ui->CollectItems()) {
                nlohmann::json e;
                e["path"] = PathOf(item.graphic->gameObject());
                e["type"] = item.graphic->TypeName() ? item.graphic->TypeName() : "Graphic";
                e["rect"] = RectJson(item.screenRect);
                e["alpha"] = item.alpha;
                if (auto* t = dynamic_cast<Text*>(item.graphic)) e["text"] = t->displayedText();
                if (auto* s = item.graphic->GetComponentInParent<Selectable>()) e["interactable"] = s->IsInteractable();
                list.push_back(std::move(e));
            }
        const Screen& screen = world.System<Screen>();
        answer["screen"] = {screen.width(), screen.height()};
        answer["widgets"] = std::move(list);
    });

    // {"op": "click", "path": "Canvas/Menu/Play"}: presses the button, toggle or on-screen
    // button on that object as a tap would.
    ControlConsole::AddGlobalHandler("click", [](World& world, const nlohmann::json& req, nlohmann::json& answer) {
        if (!req.contains("path") || !req["path"].is_string()) throw ControlError("click needs \"path\": an object path");
        std::string path = req["path"].get<std::string>();
        GameObject* go = world.Find(path);
        if (!go) throw ControlError("no active object at '" + path + "'");
        Selectable* s = go->GetComponent<Selectable>();
        if (!s) throw ControlError("'" + path + "' has no button or toggle");
        if (!s->IsInteractable()) throw ControlError("'" + path + "' is not interactable now");
        bool pressed = false;
        std::string failure;
        world.Guard(s, "click", [&] { pressed = s->Press(); });
        if (!pressed) throw ControlError("'" + path + "' does not respond to a click");
        answer["path"] = path;
        answer["clicked"] = s->TypeName() ? s->TypeName() : "Selectable";
    });
}

}  // namespace sky
