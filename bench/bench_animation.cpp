// Cost of stepping animators and evaluating their poses: a crowd of characters each playing a
// 1D locomotion blend tree with root motion, events and bone tracks.
#include "platform/animation/AnimationModule.h"
#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace sky;

std::shared_ptr<AnimationClip> Clip(float length, float speed) {
    auto c = std::make_shared<AnimationClip>();
    c->length = length;
    c->loop = true;
    c->rootPosition.keys = {{0, Vector3(0)}, {length, Vector3(0, 0, speed * length)}};
    for (size_t b = 0; b < kBoneCount; ++b) {
        c->bones[b].keys = {{0, Quat::Euler(20, 0, 0)}, {length / 2, Quat::Euler(-20, 0, 0)}, {length, Quat::Euler(20, 0, 0)}};
        c->bones[b].Bake();  // as the clip loader does
    }
    c->events.push_back({length / 2, "Footstep", {}});
    return c;
}

std::shared_ptr<AnimatorController> Locomotion() {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->parameters.push_back({"Forward", AnimatorControllerParameterType::Float});
    auto tree = std::make_shared<BlendTree>();
    tree->parameterX = 0;
    tree->children = {{{Clip(2, 0), nullptr}, 0}, {{Clip(1, 2), nullptr}, 0.5f}, {{Clip(0.5f, 6), nullptr}, 1}};
    AnimatorControllerLayer layer;
    layer.name = "Base Layer";
    AnimatorState s;
    s.name = "Grounded";
    s.motion.tree = tree;
    layer.states.push_back(s);
    ctl->layers.push_back(layer);
    return ctl;
}

// state.range(1): 1 evaluates the pose after each step (what a rendered frame asks for), 0 steps
// only (headless play: nothing reads the pose, so it is never evaluated).
void BM_AnimatorStep(benchmark::State& state) {
    RegisterAnimationModule(Registry::Get());
    World world;
    auto ctl = Locomotion();
    std::vector<Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        Animator* a = world.CreateGameObject("A").AddComponent<Animator>();
        a->SetRuntimeAnimatorController(ctl);
        a->applyRootMotion = true;
        a->SetFloat("Forward", 0.25f + 0.5f * static_cast<float>(i % 3) / 2);
        animators.push_back(a);
    }
    for (auto _ : state) {
        for (Animator* a : animators) {
            a->Step(1.0f / 60);
            if (state.range(1)) benchmark::DoNotOptimize(a->pose());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorStep)->ArgsProduct({{20, 200, 2000}, {1, 0}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
