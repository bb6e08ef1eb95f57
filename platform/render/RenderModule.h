#pragma once
// Registers the render components (Camera, MeshFilter, MeshRenderer, Light, RenderSettings,
// LineRenderer, ParticleSystem, ParticleSystemRenderer, HumanoidFigure), the mesh, material
// and sprite asset loaders, and the "screenshot" console request. Safe to call twice.
namespace sky {
class Registry;
class World;
void RegisterRenderModule(Registry& registry);
// The asset loaders of a world (meshes, materials, sprites); RegisterRenderModule cannot reach
// worlds made later, so the render components install them on first use. Safe to repeat.
void InstallRenderAssetLoaders(World& world);
}  // namespace sky
