/*
 * Make registers the component types while its result is being prepared for the World constructor,
 * so they are known before the world exists. The asset loaders are installed afterwards, because
 * they need the finished world.
 */
#pragma once
// A headless world with every render, UI and package component registered.
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/packages/PackagesModule.h"
#include "platform/reflect/Registry.h"
#include "platform/render/RenderModule.h"

namespace sky::test {

struct RenderWorld {
    RenderWorld() : world(Make()) { InstallRenderAssetLoaders(world); }
    static WorldOptions Make() {
        RegisterPackagesModule(Registry::Get());
        return {};
    }
    GameObject& Object(const char* name, Vector3 pos = {0, 0, 0}) {
        GameObject& go = world.CreateGameObject(name);
        go.transform().SetPosition(pos);
        return go;
    }
    World world;
};

}  // namespace sky::test
