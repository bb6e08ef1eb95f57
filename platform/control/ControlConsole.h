#pragma once
// The control console of the headless runner: one JSON request per line in, one JSON answer
// per line out. Every answer carries "ok"; a malformed or impossible request answers
// {"ok": false, "error": "..."} and changes nothing.
//
// Engine modules and the game add their own requests with AddHandler; a handler reads its
// fields from the request, fills the answer (without "ok") and throws ControlError (or
// std::exception) to refuse. The request's "op" field picks the handler.
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sky {

class World;

class ControlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ControlConsole {
public:
    using Handler = std::function<void(World& world, const nlohmann::json& request, nlohmann::json& answer)>;

    explicit ControlConsole(World& world);

    // Replaces any earlier handler of the same op.
    void AddHandler(std::string op, Handler handler);
    bool HasHandler(std::string_view op) const;

    // Answers one request line (never throws).
    std::string HandleLine(std::string_view line);
    nlohmann::json Handle(const nlohmann::json& request);

    // Set by the "quit" request.
    bool quitRequested() const { return m_quit; }

    // Handlers that modules add to every console (registered at start-up, before any console
    // is made): the app calls ApplyGlobalHandlers on each new console.
    static void AddGlobalHandler(std::string op, Handler handler);

private:
    World& m_world;
    std::map<std::string, Handler, std::less<>> m_handlers;
    bool m_quit = false;
};

}  // namespace sky
