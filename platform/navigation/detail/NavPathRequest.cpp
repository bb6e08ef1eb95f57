/*
 * Answers a JSON path request against the world's nav mesh with a status, the path's corners and
 * its length. The request is checked completely before the navigation system is looked up. A
 * malformed request throws std::invalid_argument and a world without a mesh throws
 * std::runtime_error, so a caller can tell the two apart.
 */
#include "platform/navigation/detail/NavPathRequest.h"
#include "platform/core/JsonInput.h"

#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace sky::nav {

namespace {

Vector3 ReadPoint(const nlohmann::json& request, const char* name) {
    auto it = request.find(name);
    if (it == request.end()) throw std::invalid_argument(std::string("missing field '") + name + "'");
    const nlohmann::json& v = *it;
    if (!v.is_array() || v.size() != 3)
        throw std::invalid_argument(std::string("field '") + name + "' must be an array of three numbers [x, y, z]");
    Vector3 p;
    for (int i = 0; i < 3; ++i) {
        if (!JsonToFloat(v[i], p[i]))
            throw std::invalid_argument(std::string("field '") + name + "' must hold three finite numbers within float's range");
    }
    return p;
}

}  // namespace

nlohmann::json AnswerNavPath(World& world, const nlohmann::json& request) {
    // Refusing unknown names turns a misspelt optional field, such as "areamask", into an error
    // instead of a silent search over all areas.
    for (const auto& [key, value] : request.items())
        if (key != "op" && key != "id" && key != "from" && key != "to" && key != "areaMask")
            throw std::invalid_argument("unknown field '" + key + "' (navpath takes from, to and areaMask)");
    const Vector3 from = ReadPoint(request, "from");
    const Vector3 to = ReadPoint(request, "to");
    int areaMask = NavMesh::AllAreas;
    if (auto it = request.find("areaMask"); it != request.end()) {
        // The type test comes first because get would throw its own exception on a string. -1
        // passes, 4294967295 is out of range, and 3.0 is refused because JSON parses it as a
        // float.
        if (!it->is_number_integer() || it->get<int64_t>() < INT32_MIN || it->get<int64_t>() > INT32_MAX)
            throw std::invalid_argument("field 'areaMask' must be a whole number (a bit mask of areas)");
        areaMask = static_cast<int>(it->get<int64_t>());
    }
    const NavigationSystem* nav = world.FindSystem<NavigationSystem>();
    if (!nav || !nav->hasNavMesh()) throw std::runtime_error("no navigation mesh is loaded");

    NavMeshPath path;
    // The result is not tested: a failed search is not an error here, and path.status carries the
    // outcome into the answer.
    nav->CalculatePath(from, to, areaMask, path);
    nlohmann::json corners = nlohmann::json::array();
    for (const Vector3& c : path.corners) corners.push_back({c.x, c.y, c.z});
    // Any status other than complete or partial is reported as "invalid".
    const char* status = path.status == NavMeshPathStatus::PathComplete  ? "complete"
                         : path.status == NavMeshPathStatus::PathPartial ? "partial"
                                                                         : "invalid";
    return {{"status", status}, {"corners", std::move(corners)}, {"length", path.Length()}};
}

}  // namespace sky::nav
