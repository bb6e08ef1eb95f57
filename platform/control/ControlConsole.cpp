/*
 * Turns request lines into answer lines and keeps the table that maps each op to its handler.
 * Serve reads a line, HandleLine parses it, Handle turns exceptions into refusals, and Answer
 * finds the handler and runs it against the world. The constructor fills the table with the
 * built-in requests first and the process-wide list second; a later entry replaces an earlier one
 * of the same op, so that order decides who wins. Quitting is only a flag, which Serve tests
 * between requests.
 */
#include "platform/control/ControlConsole.h"

#include "platform/control/BuiltinRequests.h"
#include "platform/control/RequestFields.h"
#include "platform/core/JsonInput.h"
#include "platform/core/World.h"

#include <istream>
#include <ostream>
#include <vector>

namespace sky {

using nlohmann::json;

namespace {

// Built on first use, so a module that registers during static initialisation finds the list
// already constructed.
std::vector<std::pair<std::string, ControlConsole::Handler>>& GlobalHandlers() {
    static std::vector<std::pair<std::string, ControlConsole::Handler>> handlers;
    return handlers;
}

json Refusal(std::string error) { return json{{"ok", false}, {"error", std::move(error)}}; }

// Answers read "ok" first and the echoed "id" last; they stay one line of valid JSON whatever
// text game code put in names and logs.
std::string Dump(const json& answer) {
    // A plain json object sorts its keys; ordered_json keeps insertion order, which is what puts
    // "ok" first and "id" last.
    nlohmann::ordered_json out;
    out["ok"] = answer.value("ok", false);
    for (auto it = answer.begin(); it != answer.end(); ++it)
        if (it.key() != "ok" && it.key() != "id") out[it.key()] = nlohmann::ordered_json(it.value());
    if (auto id = answer.find("id"); id != answer.end()) out["id"] = nlohmann::ordered_json(*id);
    // The default error handler of dump throws on invalid UTF-8; replace writes a substitute
    // character instead.
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

void AddBuiltinRequests(ControlConsole& console) {
    control::AddFrameRequests(console);
    control::AddSceneRequests(console);
    control::AddObjectRequests(console);
    control::AddStateRequests(console);
    control::AddInputRequests(console);
    console.AddHandler("quit", [&console](World&, const json& request, json&) {
        control::AllowOnly(request, {});
        console.RequestQuit();
    });
}

ControlConsole::ControlConsole(World& world) : m_world(world) {
    m_frame = [this](float dt) { m_world.Frame(dt); };
    AddBuiltinRequests(*this);
    ApplyGlobalHandlers();
}

void ControlConsole::AddHandler(std::string op, Handler handler) { m_handlers[std::move(op)] = std::move(handler); }

bool ControlConsole::HasHandler(std::string_view op) const { return m_handlers.find(op) != m_handlers.end(); }

std::vector<std::string> ControlConsole::ops() const {
    std::vector<std::string> out;
    for (const auto& [op, handler] : m_handlers) out.push_back(op);
    return out;
}

void ControlConsole::AddGlobalHandler(std::string op, Handler handler) {
    auto& all = GlobalHandlers();
    // Keeps one entry per op. Consoles copy the handlers, so one already built does not see a
    // change here until ApplyGlobalHandlers runs on it again.
    for (auto& [name, h] : all)
        if (name == op) { h = std::move(handler); return; }
    all.emplace_back(std::move(op), std::move(handler));
}

void ControlConsole::ApplyGlobalHandlers() {
    for (const auto& [op, handler] : GlobalHandlers()) AddHandler(op, handler);
}

void ControlConsole::RunFrame(float dt) { m_frame(dt); }

json ControlConsole::Handle(const json& request) {
    json answer;
    try {
        answer = Answer(request);
    } catch (const std::exception& e) {
        answer = Refusal(e.what());
    } catch (...) {
        answer = Refusal("the request failed");
    }
    // Every answer, refusals included, carries the id it was given, so a client matching
    // answers to requests never loses one.
    if (request.is_object())
        if (auto id = request.find("id"); id != request.end()) answer["id"] = *id;
    return answer;
}

json ControlConsole::Answer(const json& request) {
    if (!request.is_object()) return Refusal("a request must be a JSON object");
    auto op = request.find("op");
    if (op == request.end()) return Refusal("missing field 'op'");
    if (!op->is_string()) return Refusal("field 'op' must be a string, not " + JsonExcerpt(*op));
    const auto& name = op->get_ref<const std::string&>();
    auto handler = m_handlers.find(name);
    // The cut counts bytes and may split a UTF-8 character; Dump then replaces the broken end.
    if (handler == m_handlers.end()) return Refusal("unknown op '" + (name.size() > 64 ? name.substr(0, 64) + "..." : name) + "'");
    // The handler fills a separate object, so whatever it wrote before throwing is dropped with
    // it. The merge below runs after "ok" is set, so a handler must not write an "ok" of its own.
    json body = json::object();
    handler->second(m_world, request, body);
    json answer = json{{"ok", true}};
    for (auto it = body.begin(); it != body.end(); ++it) answer[it.key()] = std::move(it.value());
    return answer;
}

std::string ControlConsole::HandleLine(std::string_view line) {
    json request;
    try {
        request = ParseJsonInput(line, kRequestJsonLimits);
    } catch (const JsonInputError& e) {
        std::string where = e.pointer.empty() ? "" : " at " + e.pointer;
        // The prefix is 16 characters long, so "not valid JSON: x" becomes "bad JSON: x". Other
        // errors name the place, as in "request at /a/b: ...". No id is echoed here, because there
        // is no parsed request to take it from.
        return Dump(Refusal(std::string(e.what()).rfind("not valid JSON: ", 0) == 0
                                ? "bad JSON: " + std::string(e.what()).substr(16)
                                : "request" + where + ": " + e.what()));
    }
    try {
        return Dump(Handle(request));
    } catch (const std::exception& e) {
        return Dump(Refusal(e.what()));
    }
}

void ControlConsole::Serve(std::istream& in, std::ostream& out) {
    std::string line;
    // Both flags are tested before getline, so after a quit no further line is waited for or
    // consumed, while the request that caused the quit still gets its answer.
    while (!m_quit && !m_world.application.quitRequested && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << HandleLine(line) << '\n';
        // A client that waits for each answer before sending its next request would hang on a
        // buffered one.
        out.flush();
    }
}

}  // namespace sky
