/*
 * Turns a city layout's JSON document into a checked Layout, or into one error line giving the
 * file, the JSON path and, where known, the entry's name. ParseLayout runs a Parser whose passes
 * fill a single Layout in a fixed order, because later passes check their entries against the
 * streets, styles and buildings already stored in it. Obj reads each JSON object key by key and
 * refuses the keys left over. The first broken rule throws LayoutError, so a half-filled Layout
 * never leaves ParseLayout. The Layout queries at the end serve these checks as well as holders of
 * a finished layout.
 */
#include "game/city/CityLayout.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>

namespace skyline::city {

namespace {

using nlohmann::json;

// Thrown inside the parser only; ParseLayout turns it into the error line.
struct LayoutError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Label(const std::string& path, const std::string& name) {
    return name.empty() ? path : path + " (" + name + ")";
}

// Marked noreturn so that callers such as Number can end a branch with it and need no dummy
// return. ParseLayout puts the file in front, so a message reads like: city/Downtown.json:
// /buildings/3 (Tower): missing "height". An empty path means the document root and is shown as
// "/".
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw LayoutError((where.empty() ? std::string("/") : where) + ": " + what);
}

const char* TypeName(const json& v) {
    if (v.is_number()) return "number";
    return v.type_name();
}

// Walks one JSON object, remembering which keys were read so the rest can be refused.
class Obj {
public:
    // Keeps a reference to the JSON value, not a copy, so the document must outlive the Obj.
    Obj(const json& v, std::string path, std::string name = {}) : m_v(v), m_path(std::move(path)), m_name(std::move(name)) {
        if (!v.is_object()) Fail(m_path, std::string("expected an object, got ") + TypeName(v));
    }
    const std::string& path() const { return m_path; }
    std::string where() const { return Label(m_path, m_name); }
    std::string at(const std::string& key) const { return m_path + "/" + key; }
    // Call it as soon as the entry's name has been read: errors raised before that can show only
    // the index path, later ones add the name in brackets.
    void SetName(std::string name) { m_name = std::move(name); }

    const json* Get(const std::string& key) {
        // The key counts as known even when it is absent or its value is later refused, so looking
        // up an optional key is enough to make Done accept it.
        m_seen.insert(key);
        auto it = m_v.find(key);
        return it == m_v.end() ? nullptr : &*it;
    }
    const json& Need(const std::string& key) {
        const json* v = Get(key);
        if (!v) Fail(where(), "missing \"" + key + "\"");
        return *v;
    }
    // The fallback covers only a missing key. A key that is present with the wrong type, null
    // included, is an error and does not fall back.
    float Number(const std::string& key, std::optional<float> fallback = std::nullopt) {
        const json* v = Get(key);
        if (!v) {
            if (fallback) return *fallback;
            Fail(where(), "missing \"" + key + "\"");
        }
        if (!v->is_number()) Fail(Label(at(key), m_name), std::string("expected a number, got ") + TypeName(*v));
        float f = v->get<float>();
        // A value such as 1e39 is a valid JSON double but too large for a float and arrives here
        // as infinity. The range checks of the callers rely on finite input.
        if (!std::isfinite(f)) Fail(Label(at(key), m_name), "not a finite number");
        return f;
    }
    std::string String(const std::string& key, std::optional<std::string> fallback = std::nullopt) {
        const json* v = Get(key);
        if (!v) {
            if (fallback) return *fallback;
            Fail(where(), "missing \"" + key + "\"");
        }
        if (!v->is_string()) Fail(Label(at(key), m_name), std::string("expected a string, got ") + TypeName(*v));
        return v->get<std::string>();
    }
    const json& Array(const std::string& key, bool required = false) {
        // Static because the function returns a reference: an absent optional array reads as this
        // shared empty one, which outlives the call, and callers simply loop zero times.
        static const json empty = json::array();
        const json* v = Get(key);
        if (!v) {
            if (required) Fail(where(), "missing \"" + key + "\"");
            return empty;
        }
        if (!v->is_array()) Fail(Label(at(key), m_name), std::string("expected an array, got ") + TypeName(*v));
        return *v;
    }
    // Refuses keys nobody asked for: a misspelt key must not be silently ignored.
    void Done() const {
        // Call this only after the last read of the object, since a key read afterwards would not
        // be in m_seen yet and would be refused as unknown.
        for (auto it = m_v.begin(); it != m_v.end(); ++it)
            if (!m_seen.count(it.key())) Fail(Label(at(it.key()), m_name), "unknown key");
    }

private:
    const json& m_v;
    std::string m_path, m_name;
    std::set<std::string> m_seen;
};

float NumberAt(const json& v, const std::string& path) {
    if (!v.is_number()) Fail(path, std::string("expected a number, got ") + TypeName(v));
    float f = v.get<float>();
    if (!std::isfinite(f)) Fail(path, "not a finite number");
    return f;
}

// Checks the count before the elements, so callers may index up to minCount without testing the
// size. A bad element is reported under its own index, for example /ground/min/1.
std::vector<float> Numbers(const json& v, const std::string& path, size_t minCount, size_t maxCount) {
    if (!v.is_array()) Fail(path, std::string("expected an array of numbers, got ") + TypeName(v));
    if (v.size() < minCount || v.size() > maxCount) {
        std::string want = minCount == maxCount ? std::to_string(minCount) : std::to_string(minCount) + " to " + std::to_string(maxCount);
        Fail(path, "expected " + want + " numbers, got " + std::to_string(v.size()));
    }
    std::vector<float> out;
    for (size_t i = 0; i < v.size(); ++i) out.push_back(NumberAt(v[i], path + "/" + std::to_string(i)));
    return out;
}

sky::Vector2 Vec2(const json& v, const std::string& path) {
    auto n = Numbers(v, path, 2, 2);
    return {n[0], n[1]};
}

sky::Color ParseColor(const json& v, const std::string& path) {
    if (!v.is_string()) Fail(path, "expected a colour \"#RRGGBB\"");
    std::string s = v.get<std::string>();
    // Checking the length and every digit here means the stoi below can neither throw nor stop
    // early at a stray character.
    if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        Fail(path, "expected a colour \"#RRGGBB\", got \"" + s + "\"");
    // Converts the i-th pair of hex digits to 0..1. For "#FF8000" the pairs FF, 80 and 00 give
    // 255/255 = 1, 128/255 = about 0.502 and 0. Alpha is always 1.
    auto byte = [&](int i) { return static_cast<float>(std::stoi(s.substr(static_cast<size_t>(1 + 2 * i), 2), nullptr, 16)) / 255.0f; };
    return {byte(0), byte(1), byte(2), 1};
}

// Names become parts of anchor names, and CityBuilder splits those at '/' into nested objects, so
// a slash in a name adds a level there. The cast to unsigned char is needed because isalnum is
// undefined for negative char values.
void NeedName(const std::string& name, const std::string& where) {
    if (name.empty()) Fail(where, "\"name\" is empty");
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/'))
            Fail(where, "name \"" + name + "\" may hold only letters, digits, '_', '-' and '/'");
}

// Matches exactly, case included. The list of known names is collected while searching, so it is
// complete by the time the loop ends without a match.
template <class E>
E EnumOf(const std::string& text, std::initializer_list<std::pair<const char*, E>> names, const std::string& where,
         const char* what) {
    std::string known;
    for (const auto& [n, e] : names) {
        if (text == n) return e;
        known += known.empty() ? "" : ", ";
        known += n;
    }
    Fail(where, std::string("unknown ") + what + " \"" + text + "\" (known: " + known + ")");
}

// Mixes one byte at a time, so the order of the bytes matters; the unsigned product wraps modulo
// 2^64 by definition. The result names the nav mesh cache file and keys the shared meshes in
// CityBuilder, so any change to this function orphans every cached mesh.
uint64_t Fnv1a(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The state of one parse. L grows pass by pass and doubles as the lookup table for later checks;
// templateExists is only referenced, so the caller's callable must live through Run.
struct Parser {
    Layout L;
    const TemplateExists& templateExists;
    std::map<std::string, std::string> anchorNames;  // name -> where it was made, for duplicates

    // Claims an anchor name for the whole layout, whether it is derived from a building, car or
    // climbable face or written out under "anchors". emplace leaves an existing entry alone, so
    // the error can name the entry that claimed it first.
    void Anchor(const std::string& name, const std::string& where) {
        auto [it, fresh] = anchorNames.emplace(name, where);
        if (!fresh) Fail(where, "anchor \"" + name + "\" is already made by " + it->second);
    }

    // The form of the path is checked before templateExists is asked, so refused paths are never
    // looked up. ".." is refused anywhere in the path, even inside a file name. With an empty
    // templateExists the existence check is skipped. CityBuilder records each lookup and repeats
    // it before reusing a checked layout.
    void Template(const std::string& path, const std::string& where) {
        if (path.rfind("templates/", 0) != 0 || path.find("..") != std::string::npos)
            Fail(where, "template \"" + path + "\" must be a path under templates/");
        if (templateExists && !templateExists(path)) Fail(where, "unknown template \"" + path + "\"");
    }

    // The order of the passes matters. Plazas need the streets; buildings need streets, styles and
    // plazas; climbable faces, props, lanes and anchors need the buildings. Explicit anchors come
    // last, so a clash is reported at the hand-written entry. root.Done must stay at the end,
    // after every top-level key has been read.
    void Run(const json& doc) {
        Obj root(doc, "");
        L.name = root.String("name");
        {
            float seed = root.Number("seed", 0.0f);
            if (seed < 0 || seed > 4294967295.0f || seed != std::floor(seed)) Fail("/seed", "expected a whole number >= 0");
            L.seed = static_cast<uint32_t>(seed);
        }
        {
            Obj g(root.Need("ground"), "/ground");
            L.ground.min = Vec2(g.Need("min"), g.at("min"));
            L.ground.max = Vec2(g.Need("max"), g.at("max"));
            g.Done();
            // Both sides must be longer than zero: CityBuilder divides each by its tile count,
            // ceil(side / 60), which would be 0 for an empty side.
            if (!(L.ground.min.x < L.ground.max.x && L.ground.min.y < L.ground.max.y))
                Fail("/ground", "\"min\" must lie south-west of \"max\"");
        }
        ParseStreets(root);
        L.lampSpacing = root.Number("lampSpacing", 25.0f);
        if (L.lampSpacing < 4) Fail("/lampSpacing", "must be at least 4 metres");
        ParseStyles(root);
        ParsePlazas(root);
        ParseBuildings(root);
        ParseClimbWalls(root);
        ParseProps(root);
        ParseParkedCars(root);
        ParseLanes(root);
        ParseTraffic(root);
        ParseAnchors(root);
        root.Done();
    }

    void ParseStreets(Obj& root) {
        Obj s(root.Need("streets"), "/streets");
        L.streets.width = s.Number("width");
        L.streets.sidewalk = s.Number("sidewalk");
        L.streets.kerb = s.Number("kerb", 0.15f);
        if (L.streets.width < 4) Fail(s.at("width"), "must be at least 4 metres");
        if (L.streets.sidewalk < 0) Fail(s.at("sidewalk"), "must not be negative");
        // The upper limit equals the stepHeight of 0.4 m that CityBuilder bakes the nav mesh with,
        // so no accepted kerb is higher than an agent's step.
        if (L.streets.kerb < 0 || L.streets.kerb > 0.4f) Fail(s.at("kerb"), "must be 0 to 0.4 metres");
        auto lines = [&](const char* key, std::vector<float>& out) {
            const json& a = s.Array(key, true);
            // At least two streets each way are required, so Roads always has a first and a last
            // street to end the others at. The spacing rule below also forces increasing order,
            // because the required gap is positive. With 12 m streets and 3 m sidewalks, centre
            // lines must be at least 12 + 6 + 4 = 22 m apart, which leaves 4 m between the
            // sidewalks.
            out = Numbers(a, s.at(key), 2, 64);
            for (size_t i = 1; i < out.size(); ++i)
                if (out[i] - out[i - 1] < L.streets.width + 2 * L.streets.sidewalk + 4)
                    Fail(s.at(key) + "/" + std::to_string(i), "streets must run in increasing order with room for a block between");
        };
        lines("x", L.streets.x);
        lines("z", L.streets.z);
        s.Done();
        // Must follow both calls of lines, because Roads returns nothing until the x and z streets
        // are both set. Two opposite corners are enough to test, as the corridors and the ground
        // are all axis-aligned.
        for (const Rect& r : L.StreetCorridors())
            if (!(L.ground.Contains(r.min) && L.ground.Contains(r.max))) Fail("/streets", "the streets reach past /ground");
    }

    void ParseStyles(Obj& root) {
        const json* v = root.Get("styles");
        if (!v) Fail("", "missing \"styles\"");
        if (!v->is_object() || v->empty()) Fail("/styles", "expected an object of named styles");
        // nlohmann::json keeps object keys sorted, so L.styles is in name order whatever the order
        // in the file. The key is the style's name, which is why there is no duplicate check as
        // for buildings.
        for (auto it = v->begin(); it != v->end(); ++it) {
            Obj o(*it, "/styles/" + it.key(), it.key());
            Style st;
            st.name = it.key();
            st.wall = ParseColor(o.Need("wall"), o.at("wall"));
            st.trim = ParseColor(o.Need("trim"), o.at("trim"));
            st.window = ParseColor(o.Need("window"), o.at("window"));
            st.floorHeight = o.Number("floor", 3.5f);
            st.bayWidth = o.Number("bay", 3.0f);
            if (st.floorHeight < 2.5f || st.floorHeight > 8) Fail(o.at("floor"), "must be 2.5 to 8 metres");
            if (st.bayWidth < 1.5f || st.bayWidth > 10) Fail(o.at("bay"), "must be 1.5 to 10 metres");
            st.pattern = EnumOf<FacadePattern>(o.String("pattern", std::string("punched")),
                                               {{"punched", FacadePattern::Punched},
                                                {"bands", FacadePattern::Bands},
                                                {"curtain", FacadePattern::Curtain}},
                                               o.at("pattern"), "facade pattern");
            o.Done();
            L.styles.push_back(st);
        }
        // Each style's trim takes a palette slot.
        if (L.styles.size() > 48) Fail("/styles", "at most 48 styles");
    }

    void ParsePlazas(Obj& root) {
        const json& a = root.Array("plazas");
        for (size_t i = 0; i < a.size(); ++i) {
            Obj o(a[i], "/plazas/" + std::to_string(i));
            Plaza p;
            p.name = o.String("name");
            o.SetName(p.name);
            NeedName(p.name, o.where());
            p.kind = EnumOf<PlazaKind>(o.String("kind", std::string("plaza")), {{"plaza", PlazaKind::Plaza}, {"park", PlazaKind::Park}},
                                       Label(o.at("kind"), p.name), "kind of plaza");
            p.at = Vec2(o.Need("at"), o.at("at"));
            p.size = Vec2(o.Need("size"), o.at("size"));
            o.Done();
            if (p.size.x <= 0 || p.size.y <= 0) Fail(o.at("size"), "must be positive");
            // Tested against the asphalt only, so a plaza may reach over a sidewalk. Buildings are
            // held to the wider corridors, which include the sidewalks.
            for (const Rect& r : L.Roads())
                if (p.rect().Overlaps(r)) Fail(o.where(), "lies on a street");
            L.plazas.push_back(p);
        }
    }

    // Checks each building against the corridors, the plazas and the buildings accepted before it,
    // so every pair of buildings is compared exactly once. It is stored only after all checks,
    // which keeps it from being compared with itself.
    void ParseBuildings(Obj& root) {
        const json& a = root.Array("buildings", true);
        std::map<std::string, size_t> names;
        const std::vector<Rect> corridors = L.StreetCorridors();
        for (size_t i = 0; i < a.size(); ++i) {
            Obj o(a[i], "/buildings/" + std::to_string(i));
            Building b;
            b.name = o.String("name");
            o.SetName(b.name);
            NeedName(b.name, o.where());
            if (!names.emplace(b.name, i).second) Fail(o.where(), "a building of this name already exists");
            b.at = Vec2(o.Need("at"), o.at("at"));
            b.size = Vec2(o.Need("size"), o.at("size"));
            b.height = o.Number("height");
            b.style = o.String("style");
            b.landmark = o.String("landmark", std::string());
            if (b.size.x < 3 || b.size.y < 3) Fail(Label(o.at("size"), b.name), "must be at least 3 x 3 metres");
            if (b.height < 3 || b.height > 400) Fail(Label(o.at("height"), b.name), "must be 3 to 400 metres");
            // Later code can look the style up by name and count on finding it.
            if (!L.FindStyle(b.style)) Fail(Label(o.at("style"), b.name), "unknown style \"" + b.style + "\"");
            const json& roof = o.Array("roof");
            for (size_t k = 0; k < roof.size(); ++k) {
                std::string p = Label(o.at("roof") + "/" + std::to_string(k), b.name);
                if (!roof[k].is_string()) Fail(p, "expected a rooftop prop name");
                b.roof.push_back(EnumOf<RoofPropKind>(roof[k].get<std::string>(),
                                                      {{"WaterTank", RoofPropKind::WaterTank},
                                                       {"Vent", RoofPropKind::Vent},
                                                       {"Hut", RoofPropKind::Hut}},
                                                      p, "rooftop prop"));
            }
            if (const json* edges = o.Get("edges")) {
                if (!edges->is_array() || edges->size() < 1)
                    Fail(Label(o.at("edges"), b.name), "expected a list of [x, z] points on the roof");
                // Tells points written in the layout apart from a missing "edges" key. An empty
                // list is refused, so the flag implies at least one point. The points are in city
                // coordinates, not relative to the building.
                b.edgesGiven = true;
                const Rect roofRect = b.rect();
                for (size_t k = 0; k < edges->size(); ++k) {
                    std::string p = o.at("edges") + "/" + std::to_string(k);
                    sky::Vector2 e = Vec2((*edges)[k], p);
                    if (!roofRect.Contains(e)) Fail(Label(p, b.name), "rooftop edge point lies off the roof");
                    b.edges.push_back(e);
                }
            }
            o.Done();
            const Rect r = b.rect();
            if (!(L.ground.Contains(r.min) && L.ground.Contains(r.max))) Fail(o.where(), "stands outside /ground");
            // s counts the corridors in the order of Roads, which StreetName relies on to turn it
            // back into a street.
            for (size_t s = 0; s < corridors.size(); ++s)
                if (r.Overlaps(corridors[s])) Fail(o.where(), "stands on a street or its sidewalk (" + StreetName(s) + ")");
            for (const Plaza& p : L.plazas)
                if (r.Overlaps(p.rect())) Fail(o.where(), "stands on the plaza \"" + p.name + "\"");
            for (size_t k = 0; k < L.buildings.size(); ++k)
                if (r.Overlaps(L.buildings[k].rect()))
                    Fail(o.where(), "overlaps /buildings/" + std::to_string(k) + " (" + L.buildings[k].name + ")");
            // A building "Tower" with the landmark "ClockTower" claims Landmark/ClockTower/Ground,
            // Landmark/ClockTower/Roof and Building/Tower/Roof. Two buildings sharing a landmark
            // therefore fail in Anchor, though the landmark itself has no duplicate check.
            if (!b.landmark.empty()) {
                NeedName(b.landmark, Label(o.at("landmark"), b.name));
                Anchor("Landmark/" + b.landmark + "/Ground", o.where());
                Anchor("Landmark/" + b.landmark + "/Roof", o.where());
            }
            Anchor("Building/" + b.name + "/Roof", o.where());
            L.buildings.push_back(b);
        }
    }

    // Corridors list all x streets first, then all z streets. With three x streets, corridor 4 is
    // z[4 - 3], the second z street.
    std::string StreetName(size_t corridor) const {
        if (corridor < L.streets.x.size()) return "the street at x = " + Short(L.streets.x[corridor]);
        return "the street at z = " + Short(L.streets.z[corridor - L.streets.x.size()]);
    }
    static std::string Short(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return buf;
    }

    void ParseClimbWalls(Obj& root) {
        const json& a = root.Array("climbWalls");
        std::set<std::string> names;
        for (size_t i = 0; i < a.size(); ++i) {
            Obj o(a[i], "/climbWalls/" + std::to_string(i));
            ClimbWall c;
            c.name = o.String("name");
            o.SetName(c.name);
            NeedName(c.name, o.where());
            if (!names.insert(c.name).second) Fail(o.where(), "a climbable face of this name already exists");
            c.building = o.String("building");
            c.side = EnumOf<Side>(o.String("side"),
                                  {{"north", Side::North}, {"east", Side::East}, {"south", Side::South}, {"west", Side::West}},
                                  Label(o.at("side"), c.name), "side");
            o.Done();
            // Points into L.buildings, which this pass does not change, so it stays valid and can
            // be compared by address below. CityBuilder finds the parent of the climb volume by
            // the same name and depends on this check having passed.
            const Building* b = L.FindBuilding(c.building);
            if (!b) Fail(o.where(), "names no building (\"" + c.building + "\"): the face is on no wall");
            // The volume reaches half a metre out of the face; a neighbour that close leaves no
            // wall a player can get at.
            Rect r = b->rect();
            Rect front = r;
            // Builds a strip one metre deep along the outside of the chosen face. For a building
            // at [0, 0] sized 20 x 10, the north strip runs from x = -10 to 10 and z = 5 to 6, so
            // a neighbour starting at z = 5.8 blocks the face. The y of these 2D vectors is the
            // world's z.
            switch (c.side) {
                case Side::North: front = {{r.min.x, r.max.y}, {r.max.x, r.max.y + 1.0f}}; break;
                case Side::South: front = {{r.min.x, r.min.y - 1.0f}, {r.max.x, r.min.y}}; break;
                case Side::East: front = {{r.max.x, r.min.y}, {r.max.x + 1.0f, r.max.y}}; break;
                case Side::West: front = {{r.min.x - 1.0f, r.min.y}, {r.min.x, r.max.y}}; break;
            }
            for (const Building& other : L.buildings)
                if (&other != b && front.Overlaps(other.rect(), 0.001f))
                    Fail(o.where(), std::string("the ") + SideName(c.side) + " face of \"" + b->name + "\" is against \"" +
                                        other.name + "\": no open wall to climb");
            Anchor("Climb/" + c.name + "/Base", o.where());
            Anchor("Climb/" + c.name + "/Roof", o.where());
            L.climbWalls.push_back(c);
        }
    }

    bool InBuilding(sky::Vector2 p, float margin = 0) const {
        for (const Building& b : L.buildings)
            if (b.rect().Grown(margin).Contains(p)) return true;
        return false;
    }

    void ParseProps(Obj& root) {
        const json& a = root.Array("props");
        for (size_t i = 0; i < a.size(); ++i) {
            Obj o(a[i], "/props/" + std::to_string(i));
            Prop p;
            // Both keys are looked up before choosing, so giving both yields the specific message
            // below and not an "unknown key" from Done. With neither, the String("kind") call
            // reports the missing key.
            const json* tmpl = o.Get("template");
            const json* kind = o.Get("kind");
            if (tmpl && kind) Fail(o.where(), "give either \"kind\" or \"template\", not both");
            if (tmpl) {
                p.kind = PropKind::Template;
                p.templatePath = o.String("template");
                Template(p.templatePath, o.at("template"));
            } else {
                p.kind = EnumOf<PropKind>(o.String("kind"),
                                          {{"Tree", PropKind::Tree},
                                           {"Bench", PropKind::Bench},
                                           {"Fountain", PropKind::Fountain},
                                           {"Lamp", PropKind::Lamp},
                                           {"Hydrant", PropKind::Hydrant}},
                                          o.at("kind"), "prop");
            }
            p.at = Vec2(o.Need("at"), o.at("at"));
            p.heading = o.Number("heading", 0.0f);
            o.Done();
            if (!L.ground.Contains(p.at)) Fail(o.where(), "lies outside /ground");
            if (InBuilding(p.at)) Fail(o.where(), "stands inside a building");
            // Only the asphalt is off limits; sidewalks, plazas and open blocks are all allowed.
            if (L.OnRoad(p.at)) Fail(o.where(), "stands on the road");
            L.props.push_back(p);
        }
    }

    void ParseParkedCars(Obj& root) {
        const json& a = root.Array("parkedCars");
        std::set<std::string> names;
        for (size_t i = 0; i < a.size(); ++i) {
            Obj o(a[i], "/parkedCars/" + std::to_string(i));
            ParkedCar c;
            c.name = o.String("name");
            o.SetName(c.name);
            NeedName(c.name, o.where());
            if (!names.insert(c.name).second) Fail(o.where(), "a parked car of this name already exists");
            c.at = Vec2(o.Need("at"), o.at("at"));
            c.heading = o.Number("heading", 0.0f);
            o.Done();
            // The negative margin shrinks the road, so the car's centre must lie at least 0.8 m
            // inside the asphalt. Together with the kerb rule this leaves a narrow band: on a 12 m
            // street at x = 0 the centre must be between 3.8 and 5.2 m from the centre line, on
            // either side.
            if (!L.OnRoad(c.at, -0.8f)) Fail(o.where(), "is not on a road");
            // A car parks beside a kerb: within its own width of the asphalt's edge.
            const float half = L.streets.width * 0.5f;
            bool atKerb = false;
            // Each loop takes the streets of one direction and asks OnCrossStreet about the other,
            // so a car near an x street is refused only where a z street crosses it.
            for (float x : L.streets.x)
                if (std::abs(std::abs(c.at.x - x) - half) < 2.2f && !OnCrossStreet(c.at, false)) atKerb = true;
            for (float z : L.streets.z)
                if (std::abs(std::abs(c.at.y - z) - half) < 2.2f && !OnCrossStreet(c.at, true)) atKerb = true;
            if (!atKerb) Fail(o.where(), "is not parked at a kerb (stay within 2.2 m of the road's edge, out of junctions)");
            Anchor("Car/" + c.name, o.where());
            Anchor("Car/" + c.name + "/Kerb", o.where());
            L.parkedCars.push_back(c);
        }
    }

    // On the asphalt of a street running the other way (a junction, for a car beside an x street).
    bool OnCrossStreet(sky::Vector2 p, bool alongX) const {
        // Reaches 2.5 m past the asphalt on each side, which keeps cars clear of the corners too.
        // With 12 m streets, anything closer than 6 + 2.5 = 8.5 m to the crossing centre line
        // counts as in the junction.
        const float half = L.streets.width * 0.5f + 2.5f;
        // alongX selects the x streets, which are measured along p.x; otherwise the z streets are
        // measured along p.y.
        for (float v : alongX ? L.streets.x : L.streets.z)
            if (std::abs((alongX ? p.x : p.y) - v) < half) return true;
        return false;
    }

    void ParseLanes(Obj& root) {
        const json& a = root.Array("lanes");
        std::set<std::string> names;
        for (size_t i = 0; i < a.size(); ++i) {
            Obj o(a[i], "/lanes/" + std::to_string(i));
            Lane l;
            l.name = o.String("name");
            o.SetName(l.name);
            NeedName(l.name, o.where());
            if (!names.insert(l.name).second) Fail(o.where(), "a lane of this name already exists");
            l.speed = o.Number("speed", 10.0f);
            if (l.speed <= 0 || l.speed > 40) Fail(Label(o.at("speed"), l.name), "must be above 0 and at most 40 m/s");
            const json& pts = o.Array("points", true);
            if (pts.size() < 2) Fail(Label(o.at("points"), l.name), "a lane needs at least two points");
            for (size_t k = 0; k < pts.size(); ++k) l.points.push_back(Vec2(pts[k], o.at("points") + "/" + std::to_string(k)));
            o.Done();
            // Sample every segment (the closing one too) at half-metre steps: a car is 1.8 m
            // wide, so its centre keeps a metre inside the asphalt.
            for (size_t k = 0; k < l.points.size(); ++k) {
                // The modulo joins the last point to the first, matching CityBuilder, which makes
                // every lane a loop. A lane that is fine point by point still fails if this
                // closing segment cuts across a block.
                sky::Vector2 p = l.points[k], q = l.points[(k + 1) % l.points.size()];
                float len = glm::length(q - p);
                // Rounds up so that samples are never more than 0.5 m apart: 1.2 m gives ceil(2.4)
                // = 3 steps of 0.4 m. The minimum of 1 covers two equal points, where zero steps
                // would divide 0 by 0 below.
                int steps = std::max(1, static_cast<int>(std::ceil(len / 0.5f)));
                for (int s = 0; s <= steps; ++s) {
                    sky::Vector2 x = p + (q - p) * (static_cast<float>(s) / static_cast<float>(steps));
                    if (!L.OnRoad(x, -1.0f) || InBuilding(x))
                        Fail(Label(o.at("points") + "/" + std::to_string(k), l.name),
                             "the lane leaves the road near [" + Short(x.x) + ", " + Short(x.y) + "]");
                }
            }
            L.lanes.push_back(l);
        }
    }

    void ParseTraffic(Obj& root) {
        const json* v = root.Get("traffic");
        // Without a "traffic" object the defaults of Layout stand. An explicit maxCars of 0 makes
        // CityBuilder leave out the traffic system while still creating the lanes.
        if (!v) return;
        Obj o(*v, "/traffic");
        float maxCars = o.Number("maxCars", 12.0f);
        if (maxCars < 0 || maxCars > 200 || maxCars != std::floor(maxCars)) Fail(o.at("maxCars"), "expected a whole number 0 to 200");
        L.traffic.maxCars = static_cast<int>(maxCars);
        if (const json* list = o.Get("templates")) {
            if (!list->is_array() || list->empty()) Fail(o.at("templates"), "expected a list of car templates");
            // A given list replaces the default templates and does not add to them.
            L.traffic.templates.clear();
            for (size_t k = 0; k < list->size(); ++k) {
                const std::string at = o.at("templates") + "/" + std::to_string(k);
                if (!(*list)[k].is_string()) Fail(at, "expected a template path");
                L.traffic.templates.push_back((*list)[k].get<std::string>());
                Template(L.traffic.templates.back(), at);
            }
        }
        // Each distance falls back to its default on its own, and the check below sees the
        // resulting pair. Raising only "spawnDistance" can therefore fail against the default
        // "despawnDistance".
        L.traffic.spawnDistance = o.Number("spawnDistance", L.traffic.spawnDistance);
        L.traffic.despawnDistance = o.Number("despawnDistance", L.traffic.despawnDistance);
        if (L.traffic.spawnDistance < 0 || L.traffic.despawnDistance <= L.traffic.spawnDistance)
            Fail("/traffic", "\"despawnDistance\" must exceed \"spawnDistance\" >= 0");
        o.Done();
    }

    void ParseAnchors(Obj& root) {
        const json& a = root.Array("anchors");
        for (size_t i = 0; i < a.size(); ++i) {
            Obj o(a[i], "/anchors/" + std::to_string(i));
            AnchorDef d;
            d.name = o.String("name");
            o.SetName(d.name);
            NeedName(d.name, o.where());
            d.roof = o.String("roof", std::string());
            if (const json* at = o.Get("at")) {
                auto n = Numbers(*at, o.at("at"), 2, 3);
                // Two numbers are [x, z], three are [x, y, z]. So [10, 25, -4] gives the ground
                // point (10, -4) with y = 25, while [10, -4] leaves y unset.
                if (n.size() == 3) {
                    d.at = sky::Vector2(n[0], n[2]);
                    d.y = n[1];
                } else {
                    d.at = sky::Vector2(n[0], n[1]);
                }
            }
            d.heading = o.Number("heading", 0.0f);
            o.Done();
            if (!d.roof.empty()) {
                const Building* b = L.FindBuilding(d.roof);
                if (!b) Fail(o.where(), "names no building (\"" + d.roof + "\") for its roof");
                // "at" is optional with "roof"; when given, it must stay 0.3 m inside the roof's
                // outline.
                if (d.at && !b->rect().Grown(-0.3f).Contains(*d.at)) Fail(o.where(), "lies off the roof of \"" + d.roof + "\"");
            } else {
                if (!d.at) Fail(o.where(), "needs \"at\" or \"roof\"");
                if (!L.ground.Contains(*d.at)) Fail(o.where(), "lies outside /ground");
                // An explicit height lifts this restriction, so a three-number point may lie
                // within a building's outline.
                if (!d.y && InBuilding(*d.at)) Fail(o.where(), "lies inside a building (give \"roof\" for a rooftop point)");
            }
            Anchor(d.name, o.where());
            L.anchors.push_back(d);
        }
    }
};

}  // namespace

const char* SideName(Side side) {
    switch (side) {
        case Side::North: return "north";
        case Side::East: return "east";
        case Side::South: return "south";
        case Side::West: return "west";
    }
    return "?";
}

// A linear search with an exact, case-sensitive match. The pointer leads into the styles vector
// and is valid only until that vector changes or the Layout goes away; null means no such style.
// FindBuilding works the same way.
const Style* Layout::FindStyle(std::string_view n) const {
    for (const Style& s : styles)
        if (s.name == n) return &s;
    return nullptr;
}

const Building* Layout::FindBuilding(std::string_view n) const {
    for (const Building& b : buildings)
        if (b.name == n) return &b;
    return nullptr;
}

// Every street runs to the outer edge of the outermost crossing streets, so the grid has closed
// corners and the rectangles overlap at junctions. With width 12, x = {0, 60} and z = {0, 50}, the
// street at x = 0 covers x -6 to 6 and z -6 to 56. Keep x streets before z streets, as StreetName
// depends on it.
std::vector<Rect> Layout::Roads() const {
    std::vector<Rect> out;
    const float h = streets.width * 0.5f;
    // front and back are undefined on an empty vector, and a street has no ends without crossing
    // ones.
    if (streets.x.empty() || streets.z.empty()) return out;
    const float zmin = streets.z.front() - h, zmax = streets.z.back() + h;
    const float xmin = streets.x.front() - h, xmax = streets.x.back() + h;
    for (float x : streets.x) out.push_back({{x - h, zmin}, {x + h, zmax}});
    for (float z : streets.z) out.push_back({{xmin, z - h}, {xmax, z + h}});
    return out;
}

// Grown widens all four sides, so the sidewalk also wraps around the ends of the streets at the
// edge of the grid.
std::vector<Rect> Layout::StreetCorridors() const {
    std::vector<Rect> out = Roads();
    for (Rect& r : out) r = r.Grown(streets.sidewalk);
    return out;
}

// A negative margin asks for a point that far inside the asphalt: with 12 m streets, -1 accepts
// points up to 5 m from a centre line. The rectangles are rebuilt on every call.
bool Layout::OnRoad(sky::Vector2 p, float margin) const {
    for (const Rect& r : Roads())
        if (r.Contains(p, margin)) return true;
    return false;
}

// Everything off the asphalt counts as raised by the kerb, even beyond the ground rectangle. The
// slope that CityBuilder gives the solid blocks at their edges is not reflected here.
float Layout::GroundHeight(sky::Vector2 p) const { return OnRoad(p) ? 0.0f : streets.kerb; }

// Writes error only on failure and leaves it untouched on success, so the caller clears an old
// message itself, as CityBuilder::Build does.
std::optional<Layout> ParseLayout(const nlohmann::json& doc, std::string_view file, const TemplateExists& templateExists,
                                  std::string& error) {
    Parser p{Layout{}, templateExists, {}};
    try {
        p.Run(doc);
    } catch (const LayoutError& e) {
        error = std::string(file) + ": " + e.what();
        return std::nullopt;
    } catch (const std::exception& e) {  // a value nlohmann refused to convert
        error = std::string(file) + ": " + e.what();
        return std::nullopt;
    }
    p.L.file = std::string(file);
    // Hashes the parsed document written out again, not the file's text, so whitespace and key
    // order make no difference while any changed value does. The file name is not part of it: two
    // files with equal content share a hash.
    p.L.hash = Fnv1a(doc.dump());
    // The explicit move is needed because p.L is a member, not a local variable, and would
    // otherwise be copied.
    return std::move(p.L);
}

}  // namespace skyline::city
