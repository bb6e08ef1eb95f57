#pragma once
// The control console of the headless runner: one JSON request per line in, one JSON answer
// per line out. Every answer carries "ok"; a malformed or impossible request answers
// {"ok": false, "error": "..."} and changes nothing. The protocol and its built-in requests
// are described in docs/control-console.md.
//
// Engine modules and the game add their own requests with AddHandler; a handler reads its
// fields from the request, fills the answer (without "ok") and throws ControlError (or
// std::exception) to refuse. The request's "op" field picks the handler. A handler that
// refuses must do so before it changes anything: validate the whole request first.
#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class World;

class ControlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ControlConsole {
public:
    using Handler = std::function<void(World& world, const nlohmann::json& request, nlohmann::json& answer)>;
    // Runs one frame of `dt` real seconds. The default calls World::Frame; the headless runner
    // installs one that also advances its fixed-step clock.
    using FrameFunction = std::function<void(float dt)>;

    // Installs the built-in requests, then every global handler added so far (so a module's
    // global "axis" or "key" replaces the built-in refusal). `world` must outlive the console.
    explicit ControlConsole(World& world);
    // Built-in handlers refer to their console, so a console stays where it was made.
    ControlConsole(const ControlConsole&) = delete;
    ControlConsole& operator=(const ControlConsole&) = delete;

    // Replaces any earlier handler of the same op.
    void AddHandler(std::string op, Handler handler);
    bool HasHandler(std::string_view op) const;
    // Every request this console answers, in name order (tools and the fuzz test walk them).
    std::vector<std::string> ops() const;

    // Answers one request line (never throws). The answer is one line of JSON without the
    // trailing newline; text that is not valid UTF-8 is replaced, never refused. A line longer
    // than 8 MiB or nested deeper than 64 levels is refused before any handler sees it.
    std::string HandleLine(std::string_view line);
    // Answers one parsed request (never throws). A request's "id", when present, is echoed.
    nlohmann::json Handle(const nlohmann::json& request);

    // Reads requests from `in` until "quit", the game quitting or end of input, writing one
    // flushed answer line to `out` per request. Blank lines are skipped.
    void Serve(std::istream& in, std::ostream& out);

    // Set by the "quit" request.
    bool quitRequested() const { return m_quit; }

    void SetFrameFunction(FrameFunction frame) { m_frame = std::move(frame); }
    // Runs one frame through the installed frame function.
    void RunFrame(float dt);
    // Frame step of "step", "run" and "load" when a request names none (seconds, > 0).
    float defaultDt() const { return m_defaultDt; }
    void SetDefaultDt(float dt) { m_defaultDt = dt; }

    // Handlers that modules add to every console (registered at start-up, before any console
    // is made, usually from a module's Register function).
    static void AddGlobalHandler(std::string op, Handler handler);
    // Installs the global handlers on this console; the constructor already did so once.
    void ApplyGlobalHandlers();

private:
    friend void AddBuiltinRequests(ControlConsole& console);
    // The answer without the echoed id; may throw.
    nlohmann::json Answer(const nlohmann::json& request);
    void RequestQuit() { m_quit = true; }

    World& m_world;
    std::map<std::string, Handler, std::less<>> m_handlers;
    FrameFunction m_frame;
    float m_defaultDt = 1.0f / 60.0f;
    bool m_quit = false;
};

}  // namespace sky
