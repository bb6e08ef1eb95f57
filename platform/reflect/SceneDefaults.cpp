#include "platform/reflect/SceneDefaults.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/SceneLoader.h"
#include "platform/reflect/detail/Staging.h"

#include <functional>
#include <map>
#include <optional>

namespace sky {

using nlohmann::json;

namespace {

std::string PointerToken(const std::string& key) {
    std::string out;
    for (char ch : key) {
        if (ch == '~') out += "~0";
        else if (ch == '/') out += "~1";
        else out += ch;
    }
    return out;
}

// Asks the loader itself: a member is a default when a one-object document holding only that
// member builds exactly what the document without it builds. Each probe is a few objects, so
// this stays cheap next to building the file.
class DefaultFinder {
public:
    DefaultFinder(World& world, std::string file) : m_world(world), m_file(std::move(file)) {}

    void WalkScene(const json& doc) {
        auto objects = doc.find("objects");
        if (objects == doc.end() || !objects->is_array()) return;
        for (size_t i = 0; i < objects->size(); ++i) WalkObject((*objects)[i], "/objects/" + std::to_string(i));
    }

    void WalkObject(const json& j, const std::string& at) {
        // An instance's keys override what its template says, which no type default knows.
        if (!j.is_object() || j.contains("template")) return;
        for (const char* key : {"tag", "layer", "active"})
            if (auto it = j.find(key); it != j.end() && SameAs(json{{key, *it}}, json::object())) Found(at, key);
        if (auto t = j.find("transform"); t != j.end()) WalkTransform(*t, at + "/transform");
        if (auto c = j.find("components"); c != j.end() && c->is_array()) {
            if (c->empty()) Found(at, "components");
            for (size_t i = 0; i < c->size(); ++i) WalkComponent((*c)[i], at + "/components/" + std::to_string(i));
        }
        if (auto c = j.find("children"); c != j.end() && c->is_array()) {
            if (c->empty()) Found(at, "children");
            for (size_t i = 0; i < c->size(); ++i) WalkObject((*c)[i], at + "/children/" + std::to_string(i));
        }
    }

    std::vector<std::string> TakeFound() { return std::move(m_found); }

private:
    void WalkTransform(const json& t, const std::string& at) {
        if (!t.is_object()) return;
        std::vector<std::string> defaults;
        for (auto it = t.begin(); it != t.end(); ++it)
            if (SameAs(json{{"transform", {{it.key(), it.value()}}}}, json::object()))
                defaults.push_back(at + "/" + PointerToken(it.key()));
        if (defaults.size() == t.size()) return Found(at);
        for (auto& d : defaults) Found(std::move(d));
    }

    void WalkComponent(const json& c, const std::string& at) {
        if (!c.is_object()) return;
        auto type = c.find("type");
        if (type == c.end() || !type->is_string()) return;
        const json bare = ComponentDoc(json{{"type", *type}});
        if (auto e = c.find("enabled"); e != c.end() && SameAs(ComponentDoc(json{{"type", *type}, {"enabled", *e}}), bare))
            Found(at, "enabled");
        auto fields = c.find("fields");
        if (fields == c.end() || !fields->is_object()) return;
        std::vector<std::string> defaults;
        for (auto f = fields->begin(); f != fields->end(); ++f) {
            const std::string field = f.key();
            const Wrap inField = [&type, &field](json value) {
                return ComponentDoc(json{{"type", *type}, {"fields", {{field, std::move(value)}}}});
            };
            if (SameAs(inField(f.value()), bare)) defaults.push_back(at + "/fields/" + PointerToken(field));
            else WalkValue(f.value(), at + "/fields/" + PointerToken(field), inField);
        }
        if (defaults.size() == fields->size()) return Found(at, "fields");
        for (auto& d : defaults) Found(std::move(d));
    }

    // Builds the probe document that holds `value` where the value being walked stands.
    using Wrap = std::function<json(json)>;

    // Inside a value that is not a default as a whole: the members of a record that restate
    // the record's defaults, also in records within records and in arrays of records (each
    // element starts from the default record, so one element stands for any). A value the
    // probes cannot build alone (references, scene events) yields nothing here.
    void WalkValue(const json& value, const std::string& at, const Wrap& wrap) {
        if (value.is_array()) {
            for (size_t i = 0; i < value.size(); ++i)
                if (value[i].is_object())
                    WalkValue(value[i], at + "/" + std::to_string(i), [&wrap](json e) { return wrap(json::array({std::move(e)})); });
            return;
        }
        if (!value.is_object() || value.empty()) return;
        const json bare = wrap(json::object());
        for (auto m = value.begin(); m != value.end(); ++m) {
            const std::string member = m.key();
            const Wrap inMember = [&wrap, &member](json v) { return wrap(json{{member, std::move(v)}}); };
            if (SameAs(inMember(m.value()), bare)) Found(at + "/" + PointerToken(member));
            else WalkValue(m.value(), at + "/" + PointerToken(member), inMember);
        }
    }

    static json ComponentDoc(json component) { return json{{"components", json::array({std::move(component)})}}; }

    bool SameAs(const json& probe, const json& bare) {
        std::optional<std::string> built = Built(probe);
        if (!built) return false;
        auto cached = m_bare.find(bare.dump());
        if (cached == m_bare.end()) cached = m_bare.emplace(bare.dump(), Built(bare)).first;
        return cached->second && *cached->second == *built;
    }

    // The object a probe document builds, serialised; nothing when it does not build (a
    // reference to another object, a missing asset: such values are never defaults).
    std::optional<std::string> Built(const json& probe) {
        try {
            StagedObjects staged = BuildTemplate(m_world, probe, m_file);
            GameObject* root = detail::StagedRoot(staged);
            if (!root) return std::nullopt;
            return SerializeObject(*root).dump();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    void Found(const std::string& at, const char* key) { Found(at + "/" + key); }
    void Found(std::string pointer) { m_found.push_back(std::move(pointer)); }

    World& m_world;
    std::string m_file;
    std::map<std::string, std::optional<std::string>> m_bare;
    std::vector<std::string> m_found;
};

bool IsScene(const json& doc) { return doc.is_object() && doc.contains("objects"); }

// Everything `doc` builds, serialised; throws LoadError when it does not load.
std::string BuildAll(World& world, const json& doc, const std::string& file) {
    StagedObjects staged = IsScene(doc) ? BuildScene(world, doc, file) : BuildTemplate(world, doc, file);
    json roots = json::array();
    for (GameObject* root : detail::StagedRoots(staged)) roots.push_back(SerializeObject(*root));
    return roots.dump();
}

}  // namespace

std::vector<std::string> FindDefaultMembers(World& world, const json& doc, const std::string& file) {
    const std::string before = BuildAll(world, doc, file);
    DefaultFinder finder(world, file);
    if (IsScene(doc)) finder.WalkScene(doc);
    else finder.WalkObject(doc, "");
    std::vector<std::string> found = finder.TakeFound();
    if (found.empty()) return found;
    // The probes answer for one member at a time; this answers for all of them together.
    if (BuildAll(world, WithoutMembers(doc, found), file) != before)
        throw LoadError(file, "", "leaving out the default members would change what the file builds");
    return found;
}

json WithoutMembers(json doc, const std::vector<std::string>& pointers) {
    for (const std::string& p : pointers) {
        json::json_pointer pointer(p);
        if (pointer.empty()) continue;
        json::json_pointer parent = pointer.parent_pointer();
        if (!doc.contains(parent)) continue;
        json& owner = doc[parent];
        if (owner.is_object()) owner.erase(pointer.back());
    }
    return doc;
}

}  // namespace sky
