/*
 * Makes the surface, agent and obstacle components known to the registry under their class names,
 * and installs the console handler for "navpath", which passes the World and the request to
 * AnswerNavPath and stores the result as the answer.
 */
#include "platform/navigation/NavigationModule.h"

#include "platform/control/ControlConsole.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/detail/NavPathRequest.h"
#include "platform/reflect/Registry.h"

namespace sky {

void RegisterNavigationModule(Registry& registry) {
    registry.Register<NavMeshSurface>("NavMeshSurface");
    registry.Register<NavMeshAgent>("NavMeshAgent");
    registry.Register<NavMeshObstacle>("NavMeshObstacle");
    // Replaces any earlier registration, so calling this twice leaves one handler.
    ControlConsole::AddGlobalHandler("navpath", [](World& world, const nlohmann::json& request, nlohmann::json& answer) {
        answer = nav::AnswerNavPath(world, request);
    });
}

}  // namespace sky
