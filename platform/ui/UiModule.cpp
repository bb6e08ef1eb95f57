#include "platform/ui/UiModule.h"

#include "platform/control/ControlConsole.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Registry.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/AvailabilityCue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/VectorIcon.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"

#include <cmath>
#include <initializer_list>

namespace sky {

namespace {

std::string PathOf(const GameObject& go) {
    std::string path = go.name();
    for (const Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

nlohmann::json RectJson(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Refuses fields a pointer request does not know, so a misspelt one is an error.
void AllowOnly(const nlohmann::json& req, std::initializer_list<const char*> allowed) {
    for (auto it = req.begin(); it != req.end(); ++it) {
        const std::string& key = it.key();
        if (key == "op" || key == "id") continue;
        bool known = false;
        for (const char* a : allowed) known = known || key == a;
        if (!known) throw ControlError("unknown field '" + key + "'");
    }
}

// "x" and "y": a point on the screen, in the pixels of the "ui" answer (bottom-left origin).
Vector2 ScreenPoint(World& world, const nlohmann::json& req) {
    const Screen& screen = world.System<Screen>();
    auto coordinate = [&](const char* name, int size) {
        auto it = req.find(name);
        if (it == req.end() || !it->is_number()) throw ControlError(std::string("'") + name + "' (screen pixels) is required");
        double v = it->get<double>();
        if (!std::isfinite(v) || v < 0 || v > size)
            throw ControlError(std::string("'") + name + "' must be on the screen (0 to " + std::to_string(size) + ")");
        return static_cast<float>(v);
    };
    return {coordinate("x", screen.width()), coordinate("y", screen.height())};
}

void AnswerOutcome(const PointerOutcome& o, nlohmann::json& answer) {
    answer["target"] = o.targetPath.empty() ? nlohmann::json(nullptr) : nlohmann::json(o.targetPath);
    if (o.layer) answer["layer"] = true;
}

}  // namespace

void RegisterUiModule(Registry& registry) {
    RegisterRenderModule(registry);
    registry.Register<Canvas>("Canvas");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<Graphic>("Graphic");
    registry.Register<Text, Graphic>("Text");
    registry.Register<Image, Graphic>("Image");
    registry.Register<VectorIcon, Graphic>("VectorIcon");
    registry.Register<Selectable>("Selectable");
    registry.Register<Button, Selectable>("Button");
    registry.Register<Slider, Selectable>("Slider");
    registry.Register<Toggle, Selectable>("Toggle");
    registry.Register<AvailabilityCue>("AvailabilityCue");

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

    // {"op": "tap", "x": 960, "y": 540}: a finger's press and release at that point, through
    // the same layers, hit-testing and on-screen controls as a real touch. Answers "target":
    // the path of the object that took the press, or null.
    ControlConsole::AddGlobalHandler("tap", [](World& world, const nlohmann::json& req, nlohmann::json& answer) {
        AllowOnly(req, {"x", "y"});
        Vector2 p = ScreenPoint(world, req);
        AnswerOutcome(Tap(world, p), answer);
    });

    // {"op": "pointer", "phase": "down", "x": 300, "y": 200, "id": 1}: one event of finger
    // `id` (a whole number, 0 by default), for drags and multi-touch. Answers "target" as tap
    // does: for a move or release, the object holding that finger.
    ControlConsole::AddGlobalHandler("pointer", [](World& world, const nlohmann::json& req, nlohmann::json& answer) {
        AllowOnly(req, {"phase", "x", "y"});
        auto phase = req.find("phase");
        if (phase == req.end() || !phase->is_string()) throw ControlError("'phase' (\"down\", \"move\" or \"up\") is required");
        const std::string name = phase->get<std::string>();
        PointerEvent::Kind kind;
        if (name == "down") kind = PointerEvent::Kind::Down;
        else if (name == "move") kind = PointerEvent::Kind::Move;
        else if (name == "up") kind = PointerEvent::Kind::Up;
        else throw ControlError("'phase' must be \"down\", \"move\" or \"up\", not \"" + name + "\"");
        int id = 0;
        if (auto it = req.find("id"); it != req.end()) {
            bool whole = it->is_number_integer() || (it->is_number_float() && std::floor(it->get<double>()) == it->get<double>());
            double v = it->is_number() ? it->get<double>() : -1;
            if (!whole || v < 0 || v >= kTapPointerId) throw ControlError("'id' (the finger) must be a whole number from 0 to " + std::to_string(kTapPointerId - 1));
            id = static_cast<int>(v);
        }
        Vector2 p = ScreenPoint(world, req);
        AnswerOutcome(InjectPointer(world, kind, p, id), answer);
        answer["phase"] = name;
    });
}

}  // namespace sky
