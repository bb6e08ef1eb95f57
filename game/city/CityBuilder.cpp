#include "game/city/CityBuilder.h"

#include "game/city/CityLayout.h"
#include "game/city/CityRenderer.h"
#include "game/city/detail/CityMeshes.h"
#include "game/city/detail/CityPlan.h"
#include "game/player/StraightMoveBuilding.h"
#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/packages/TrafficSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TriangleMesh.h"
#include "platform/reflect/Registry.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace skyline {

namespace {

using sky::Vector3;

// Layer of the climb volumes: "Ignore Raycast", so aiming and the ground probe pass through.
constexpr int kClimbLayer = 2;

sky::Quaternion Yaw(float degrees) { return sky::Quat::Euler(sky::Vector3(0, degrees, 0)); }

// The drawn meshes of a layout are shared by every world that builds it (tests and benchmarks
// build the same city many times; a window builds it once).
std::shared_ptr<const city::detail::CityVisuals> SharedVisuals(const city::Layout& L, const city::detail::Plan& plan) {
    static std::mutex mutex;
    static std::map<uint64_t, std::weak_ptr<const city::detail::CityVisuals>> cache;
    std::lock_guard lock(mutex);
    if (auto hit = cache[L.hash].lock()) return hit;
    auto made = std::make_shared<const city::detail::CityVisuals>(city::detail::MakeVisuals(L, plan));
    cache[L.hash] = made;
    return made;
}

// A checked layout and its plan, kept per file for the process: every level loads GamePlay, so
// one run builds the same city many times. A kept one is used while the file's text is the
// same and every template the check looked for is still there (or still missing).
struct CheckedCity {
    std::string text;
    std::vector<std::pair<std::string, bool>> templateLookups;
    std::shared_ptr<const city::Layout> layout;
    std::shared_ptr<const city::detail::Plan> plan;
};

std::mutex g_checkedMutex;
std::map<std::filesystem::path, CheckedCity> g_checked;

std::optional<CheckedCity> FindChecked(const std::filesystem::path& file, const std::string& text,
                                       const std::function<bool(const std::string&)>& exists) {
    std::optional<CheckedCity> hit;
    {
        std::lock_guard lock(g_checkedMutex);
        auto it = g_checked.find(file);
        if (it == g_checked.end() || it->second.text != text) return std::nullopt;
        hit = it->second;
    }
    for (const auto& [path, found] : hit->templateLookups)
        if (exists(path) != found) return std::nullopt;
    return hit;
}

// A block of ground: a flat top `height` above the road, inset by `ramp`, and four slopes
// down to road level at the block's edge; every face points up and out.
void AddKerbedSlab(sky::TriangleMesh& mesh, const city::Rect& r, float height, float ramp) {
    const city::Rect top = r.Grown(-std::min(ramp, 0.45f * std::min(r.size().x, r.size().y)));
    const int base = static_cast<int>(mesh.vertices.size());
    // 0-3: the top's corners, 4-7: the foot's corners (south-west, south-east, north-east, north-west).
    for (const auto& [q, y] : {std::pair{top, height}, std::pair{r, 0.0f}}) {
        mesh.vertices.push_back({q.min.x, y, q.min.y});
        mesh.vertices.push_back({q.max.x, y, q.min.y});
        mesh.vertices.push_back({q.max.x, y, q.max.y});
        mesh.vertices.push_back({q.min.x, y, q.max.y});
    }
    auto quad = [&](int a, int b, int c, int d) {
        const Vector3 centre = (mesh.vertices[static_cast<size_t>(base + a)] + mesh.vertices[static_cast<size_t>(base + c)]) * 0.5f;
        const Vector3 inside{r.centre().x, -1.0f, r.centre().y};
        const Vector3 n = glm::cross(mesh.vertices[static_cast<size_t>(base + b)] - mesh.vertices[static_cast<size_t>(base + a)],
                                     mesh.vertices[static_cast<size_t>(base + c)] - mesh.vertices[static_cast<size_t>(base + a)]);
        if (glm::dot(n, centre - inside) < 0) std::swap(b, d);
        mesh.indices.insert(mesh.indices.end(), {base + a, base + b, base + c, base + a, base + c, base + d});
    };
    quad(0, 1, 2, 3);  // top
    quad(4, 5, 1, 0);  // south slope
    quad(5, 6, 2, 1);  // east
    quad(6, 7, 3, 2);  // north
    quad(7, 4, 0, 3);  // west
}

sky::BoxCollider& AddBox(sky::GameObject& go, Vector3 centre, Vector3 size) {
    auto* box = go.AddComponent<sky::BoxCollider>();
    // One setter applies both fields: each application rebuilds the box's Bullet object.
    box->center = centre;
    box->SetSize(size);
    return *box;
}

}  // namespace

bool CityBuilder::Build() {
    if (m_layout) return true;
    sky::World& w = world();
    const std::filesystem::path file = w.assets().Resolve(layout);
    if (file.empty()) {
        m_error = "CityBuilder: layout path \"" + layout + "\" is not a content path";
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            m_error = layout + ": cannot read the city layout";
        } else {
            std::stringstream buffer;
            buffer << in.rdbuf();
            std::string text = std::move(buffer).str();
            std::function<bool(const std::string&)> exists = [&](const std::string& p) {
                std::error_code ec;
                auto f = w.assets().Resolve(p);
                return !f.empty() && std::filesystem::is_regular_file(f, ec);
            };
            std::optional<CheckedCity> checked = FindChecked(file, text, exists);
            if (!checked) {
                nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
                if (doc.is_discarded()) {
                    m_error = layout + ": not valid JSON";
                } else {
                    std::vector<std::pair<std::string, bool>> lookups;
                    auto recorded = [&](const std::string& p) { return lookups.emplace_back(p, exists(p)).second; };
                    if (auto parsed = city::ParseLayout(doc, layout, recorded, m_error)) {
                        auto L = std::make_shared<const city::Layout>(std::move(*parsed));
                        auto plan = std::make_shared<const city::detail::Plan>(city::detail::MakePlan(*L));
                        checked = CheckedCity{std::move(text), std::move(lookups), std::move(L), std::move(plan)};
                        std::lock_guard lock(g_checkedMutex);
                        g_checked[file] = *checked;
                    }
                }
            }
            if (checked) {
                const city::detail::Plan& plan = *checked->plan;
                MakeObjects(*checked->layout, plan);
                for (const auto& [name, pose] : plan.anchors) m_anchors[name] = {pose.position, pose.heading};
                m_layout = checked->layout;
                m_error.clear();
            }
        }
    }
    if (!m_layout) {
        w.console().Error(m_error);
        return false;
    }
    // Anchored objects that woke before the city place themselves now, in the city each would
    // find (the first built one), looked up once rather than by a scan of the scenes per anchor.
    const CityBuilder* first = nullptr;
    for (const CityBuilder* b : w.FindObjectsOfType<CityBuilder>(true))
        if (b->built()) {
            first = b;
            break;
        }
    for (CityAnchor* a : w.FindObjectsOfType<CityAnchor>(true))
        if (!a->placed()) a->Place(*first);
    return true;
}

void CityBuilder::MakeObjects(const city::Layout& L, const city::detail::Plan& plan) {
    sky::World& w = world();
    sky::Transform* root = &transform();
    auto child = [&](const std::string& name, sky::Transform* parent, Vector3 at = Vector3(0)) -> sky::GameObject& {
        sky::GameObject& go = w.CreateGameObject(name, parent);
        go.transform().SetPosition(at);
        return go;
    };

    // The ground: thick slabs whose tops are the road surface, then the raised blocks. Tiles
    // of at most 60 m: queries against one huge box lose about a centimetre at its surface,
    // enough for the hero's short ground probe to miss the street.
    sky::GameObject& ground = child("Ground", root);
    const city::Rect g = L.ground;
    const int tilesX = static_cast<int>(std::ceil(g.size().x / 60.0f)), tilesZ = static_cast<int>(std::ceil(g.size().y / 60.0f));
    const float tileX = g.size().x / static_cast<float>(tilesX), tileZ = g.size().y / static_cast<float>(tilesZ);
    for (int i = 0; i < tilesX; ++i)
        for (int j = 0; j < tilesZ; ++j) {
            const Vector3 centre{g.min.x + (static_cast<float>(i) + 0.5f) * tileX, -0.5f, g.min.y + (static_cast<float>(j) + 0.5f) * tileZ};
            sky::GameObject& tile = child("Tile" + std::to_string(i * tilesZ + j), &ground.transform(), centre);
            AddBox(tile, {0, 0, 0}, {tileX, 1.0f, tileZ});
        }
    // The raised blocks as one static mesh whose edges slope down to the road over the last
    // half metre: the drawn kerb is a step, but a walking capsule does not climb a 15 cm
    // step on its own, so the solid ground ramps where the kerb stands.
    sky::GameObject& slabs = child("Blocks", root);
    auto blocks = std::make_shared<sky::TriangleMesh>();
    for (const city::Rect& r : plan.slabs) AddKerbedSlab(*blocks, r, L.streets.kerb, 0.45f);
    if (blocks->triangleCount() > 0) slabs.AddComponent<sky::MeshCollider>()->SetMesh(std::move(blocks));

    sky::GameObject& buildings = child("Buildings", root);
    std::vector<sky::GameObject*> byIndex;
    for (size_t i = 0; i < L.buildings.size(); ++i) {
        const city::Building& b = L.buildings[i];
        sky::GameObject& go = child(b.name, &buildings.transform(), {b.at.x, 0, b.at.y});
        AddBox(go, {0, b.height * 0.5f, 0}, {b.size.x, b.height, b.size.y});
        auto* edges = go.AddComponent<StraightMoveBuilding>();
        const auto& points = plan.edges[i];
        for (size_t k = 0; k < points.size(); ++k) {
            sky::GameObject& e = child("Edge" + std::to_string(k), &go.transform(), points[k]);
            edges->transformList.emplace_back(&e.transform());
        }
        byIndex.push_back(&go);
    }
    // Rooftop boxes are colliders of their building itself, so a straight move aimed at a
    // water tank still finds the building's edge list.
    for (const auto& rb : plan.roofBoxes) {
        sky::GameObject& building = *byIndex[static_cast<size_t>(rb.building)];
        AddBox(building, rb.box.centre - building.transform().position(), rb.box.size);
    }
    for (const city::ClimbWall& c : L.climbWalls) {
        const auto v = city::detail::MakeClimbVolume(L, c);
        sky::GameObject* parent = nullptr;
        for (size_t i = 0; i < L.buildings.size(); ++i)
            if (L.buildings[i].name == c.building) parent = byIndex[i];
        sky::GameObject& go = child("ClimbWall_" + c.name, &parent->transform(), v.centre);
        go.SetTag("ClimbWall");
        go.SetLayer(kClimbLayer);
        AddBox(go, {0, 0, 0}, v.size).SetIsTrigger(true);
    }

    // The street furniture: boxes, all on one object so the scene stays small. Boxes rather
    // than one triangle mesh: a body that starts inside a box (a hero placed by a tree) is
    // pushed out, while inside a mesh it would stay caught.
    sky::GameObject& props = child("Props", root);
    for (const auto& p : plan.props) {
        if (p.kind == city::PropKind::Template) {
            w.Instantiate(sky::Template{p.templatePath}, p.position, Yaw(p.heading), &props.transform());
            continue;
        }
        if (p.solid.size.x > 0) AddBox(props, p.solid.centre, p.solid.size);
    }

    sky::GameObject& cars = child("ParkedCars", root);
    for (const city::ParkedCar& c : L.parkedCars) {
        sky::GameObject* car = w.Instantiate(sky::Template{"templates/player/ParkedCar.json"}, {c.at.x, 0, c.at.y}, Yaw(c.heading),
                                             &cars.transform());
        if (car) car->SetName(c.name);
    }

    sky::GameObject& traffic = child("Traffic", root);
    std::vector<sky::Ref<sky::TrafficLane>> lanes;
    for (const city::Lane& l : L.lanes) {
        sky::GameObject& go = child(l.name, &traffic.transform());
        auto* lane = go.AddComponent<sky::TrafficLane>();
        lane->speedLimit = l.speed;
        lane->loop = true;
        for (size_t k = 0; k < l.points.size(); ++k) {
            sky::GameObject& p = child("P" + std::to_string(k), &go.transform(), {l.points[k].x, 0, l.points[k].y});
            lane->points.emplace_back(&p.transform());
        }
        lanes.emplace_back(lane);
    }
    if (!lanes.empty() && L.traffic.maxCars > 0) {
        auto* system = traffic.AddComponent<sky::TrafficSystem>();
        for (const std::string& t : L.traffic.templates) system->carTemplates.push_back(sky::Template{t});
        system->lanes = lanes;
        system->maxCars = L.traffic.maxCars;
        system->spawnDistance = L.traffic.spawnDistance;
        system->despawnDistance = L.traffic.despawnDistance;
    }

    // Every anchor as an empty object too ("City/Anchors/Landmark/ClockTower/Roof"), so the
    // control console and scene tools can reach the places by path.
    sky::GameObject& anchors = child("Anchors", root);
    for (const auto& [name, pose] : plan.anchors) {
        sky::Transform* parent = &anchors.transform();
        size_t from = 0;
        while (from <= name.size()) {
            const size_t slash = std::min(name.find('/', from), name.size());
            const std::string part = name.substr(from, slash - from);
            sky::Transform* next = nullptr;
            for (int i = 0; i < parent->childCount(); ++i)
                if (parent->GetChild(i)->gameObject().name() == part) next = parent->GetChild(i);
            if (!next) next = &child(part, parent, parent->position()).transform();
            parent = next;
            from = slash + 1;
        }
        parent->SetPositionAndRotation(pose.position, Yaw(pose.heading));
    }

    sky::GameObject& drawing = child("Drawing", root);
    auto* renderer = drawing.AddComponent<CityRenderer>();
    renderer->SetVisuals(SharedVisuals(L, plan));
}

std::string CityBuilder::navCacheName() const {
    if (!m_layout) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "City-%016llx", static_cast<unsigned long long>(m_layout->hash));
    return buf;
}

void CityBuilder::MakeNavMeshInput(sky::NavMeshBuildSettings& s, sky::NavMeshGeometry& geometry) {
    s = {};
    // Street-scale voxels: kerbs (0.15 m) are stepped over, alleys stay open, and the whole
    // district bakes in about a second.
    s.agentRadius = 0.5f;
    s.agentHeight = 2.0f;
    s.stepHeight = 0.4f;
    s.cellSize = 0.3f;
    s.cellHeight = 0.2f;
    s.tileSize = 64;
    s.minRegionArea = 4.0f;
    geometry.Clear();
    if (!m_layout) return;
    auto& nav = world().System<sky::NavigationSystem>();
    nav.geometrySource().Collect(world(), s, geometry);
}

void CityBuilder::BakeNavMesh() {
    if (!m_layout || m_baked) return;
    m_baked = true;
    auto& nav = world().System<sky::NavigationSystem>();
    sky::NavMeshBuildSettings s;
    sky::NavMeshGeometry geometry;
    MakeNavMeshInput(s, geometry);
    const std::string name = navCacheName();
    // Without a cache directory (stored settings in memory: tests and tools) the city still
    // keeps its mesh in a private folder of this user's temporary directory, so the many
    // short runs that load GamePlay bake it once. The file is checked like any cache file
    // and never trusted when it does not match.
    const std::filesystem::path configured = nav.cacheDirectory();
    std::error_code ec;
    if (configured.empty()) {
        const auto dir = std::filesystem::temp_directory_path(ec) / ("skyline-navcache-" + std::to_string(::getuid()));
        if (!ec) std::filesystem::create_directory(dir, ec);
        // Only a folder of our own: another user's folder under that name is not used.
        struct stat info {};
        if (!ec && ::lstat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()) {
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
            nav.SetCacheDirectory(dir);
        }
    }
    nav.Bake(s, geometry, name);
    const std::filesystem::path dir = nav.cacheDirectory();
    nav.SetCacheDirectory(configured);
    // An older layout's cache can never match again: drop it rather than let files pile up.
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("City-", 0) == 0 && entry.path().extension() == ".navmesh" && file != name + ".navmesh")
            std::filesystem::remove(entry.path(), ec);
    }
}

std::optional<CityAnchorPose> CityBuilder::FindAnchor(std::string_view name) const {
    auto it = m_anchors.find(name);
    if (it == m_anchors.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> CityBuilder::AnchorNames() const {
    std::vector<std::string> out;
    for (const auto& [name, pose] : m_anchors) out.push_back(name);
    return out;
}

void CityBuilder::Awake() { Build(); }

void CityBuilder::Start() {
    if (navMesh) BakeNavMesh();
}

void CityBuilder::OnDestroy() {
    // The mesh was baked for this city; a later scene must not find its streets.
    if (m_baked)
        if (auto* nav = world().FindSystem<sky::NavigationSystem>()) nav->Clear();
}

void CityBuilder::Reflect(sky::TypeBuilder<CityBuilder>& t) {
    t.Field("layout", &CityBuilder::layout).Field("navMesh", &CityBuilder::navMesh).Op("BakeNavMesh", &CityBuilder::BakeNavMesh);
}

}  // namespace skyline
