#pragma once
// One running game: its scenes, clock, random source, console, stored settings and the engine
// systems (physics, navigation, animation, audio, input, tweens, rendering) that plug into the
// frame. Exactly one World is current per thread; game code reaches it through
// Component::world() or World::Current(). Tests make a World per test.
//
// Frame order (World::Frame):
//   1. input poll (systems' PollInput)      2. time advance
//   3. fixed steps: FixedUpdate, then each system's FixedStep (physics step and its callbacks)
//   4. Update                               5. routines, delayed calls
//   6. systems' AnimationStep               7. LateUpdate, then systems' LateStep (tweens)
//   8. removal of destroyed objects, activation of finished scene loads
//   9. systems' Render
#include "platform/core/Application.h"
#include "platform/core/Assets.h"
#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace sky {

namespace detail {
// A number of its own for each system type, handed out on first use (process-wide, from 0).
size_t NewSystemSlot();
template <class T> size_t SystemSlot() {
    static const size_t slot = NewSystemSlot();
    return slot;
}
}  // namespace detail

// An engine service that takes part in the frame. Created on first use by World::System<T>(),
// which constructs T(World&); systems run their hooks in creation order.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void PollInput() {}
    virtual void FixedStep(float /*fixedDeltaTime*/) {}
    virtual void AnimationStep(float /*deltaTime*/) {}
    virtual void LateStep() {}
    virtual void Render() {}
    // After a scene was activated (navigation bakes here).
    virtual void OnSceneActivated(Scene& /*scene*/) {}
    // Just before a component is deleted (systems drop their pointers to it).
    virtual void OnComponentDestroyed(Component& /*component*/) {}
    // A transform with a watched transform in its subtree changed (see Transform::AddWatch).
    virtual void OnTransformChanged(Transform& /*changed*/) {}
};

struct WorldOptions {
    // Content root; empty means the build's content folder.
    std::filesystem::path contentRoot;
    // Stored settings file; ":memory:" (the default) for tests.
    std::string settingsPath = ":memory:";
    uint64_t seed = 1;
    // Without a window: no audio device, a null renderer.
    bool headless = true;
    // Echo console lines to standard error.
    bool echoConsole = false;
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of this thread: the most recently constructed one still alive.
    static World* Current();

    // Set-up that every new World runs at the end of its construction, in the order added:
    // modules install their asset loaders here (loaders belong to each World). Add during
    // start-up registration only; adding the same key twice keeps the first.
    static void AddInitializer(std::string key, std::function<void(World&)> initializer);

    // Runs one frame whose real duration is unscaledDeltaTime seconds.
    void Frame(float unscaledDeltaTime);
    // Runs frames of `dt` real seconds; `Run(seconds)` rounds up to whole frames.
    void Step(int frames, float dt = 1.0f / 60.0f);
    void Run(float seconds, float dt = 1.0f / 60.0f);

    Time time;
    Application application;
    Random random;
    Console& console() { return m_console; }
    Settings& settings() { return *m_settings; }
    Assets& assets() { return m_assets; }
    SceneManager& scenes() { return *m_sceneManager; }
    const WorldOptions& options() const { return m_options; }

    // The system of type T, created with T(World&) on first use. Components ask for systems
    // many times a frame, so the answer is one indexed load: each system type has a slot number
    // of its own for the process (detail::SystemSlot).
    template <class T> T& System() {
        const size_t slot = detail::SystemSlot<T>();
        if (slot < m_systemTable.size() && m_systemTable[slot]) return static_cast<T&>(*m_systemTable[slot]);
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        if (slot >= m_systemTable.size()) m_systemTable.resize(slot + 1, nullptr);
        m_systemTable[slot] = owned.get();
        m_systemSlots.push_back(slot);
        m_systems.push_back(std::move(owned));
        return ref;
    }
    template <class T> T* FindSystem() const {
        const size_t slot = detail::SystemSlot<T>();
        return slot < m_systemTable.size() ? static_cast<T*>(m_systemTable[slot]) : nullptr;
    }

    // Objects ------------------------------------------------------------------------------
    // A new active object with only a Transform, in `scene` (default: the active scene, or a
    // new "Untitled" scene when none is loaded), optionally under `parent` (then in its scene).
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr, Scene* scene = nullptr);
    // A copy of a live object and its subtree: components with their field values; references
    // inside the subtree point at the copies, references outside stay. Awake/OnEnable run now.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    // An object built from a template file; nullptr with the error logged when it fails.
    GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
    GameObject* Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    // Marks for removal at the end of the frame (or after `delay` game seconds). OnDisable and
    // OnDestroy run then; references empty then too. Accepts a GameObject or a Component.
    void Destroy(Object& target, float delaySeconds = 0);
    // Removes at once, running OnDisable and OnDestroy now.
    void DestroyImmediate(Object& target);
    // Moves a root object (or the root of the given object) to the surviving scene.
    void DontDestroyOnLoad(GameObject& object);

    // Lookups over the loaded scenes in load order, objects in creation order.
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // An active object by path ("Canvas/Coins") or, without '/', by name anywhere.
    GameObject* Find(std::string_view pathOrName) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;

    // Application focus changes reach every active component (OnApplicationFocus/Pause).
    void SetApplicationFocus(bool focused);

    // Runs one callback of a component, catching a missing reference or any other exception,
    // logging it with object, component and callback, and returning false.
    template <class F> bool Guard(const Component* c, const char* callback, F&& f) {
        const Component* outer = m_running;
        m_running = c;
        try {
            f();
            m_running = outer;
            return true;
        } catch (const std::exception& e) {
            m_running = outer;
            ReportCallbackError(c, callback, e);
            return false;
        }
    }
    // The component whose callback or routine runs now (nullptr outside them). Scene loads
    // remember it, so a load asked for by a scene that is then replaced can be called off.
    const Component* runningComponent() const { return m_running; }

    // Engine internals used by Component and GameObject --------------------------------------
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutines(const Component& owner);
    bool IsRoutineRunning(RoutineHandle handle) const;
    void ScheduleInvoke(Component& owner, std::string_view operation, float delay, float repeat);
    void CancelInvokes(const Component& owner, std::optional<std::string_view> operation);
    bool IsInvoking(const Component& owner, std::string_view operation) const;
    // Building blocks of scene and template loading: an object with a Transform that belongs
    // to `scene` but is not yet live (not in the scene's list, no Awake); components added to
    // it wait too. AdoptObjects makes such objects live in creation order, parents first:
    // roots go under `parent` when given, then Awake/OnEnable run on the active ones.
    std::unique_ptr<GameObject> NewDetachedObject(std::string name, Scene& scene);
    void AdoptObjects(Scene& scene, std::vector<std::unique_ptr<GameObject>> objects, Transform* parent = nullptr);

    // Lifecycle delivery for a component that was just attached or whose state changed.
    void OnComponentAttached(Component& c);
    void RefreshComponentState(Component& c);

    std::vector<std::unique_ptr<Subsystem>>& systems() { return m_systems; }

    // Grows whenever the object tree changes in a way a walk over it sees: an object created,
    // re-parented, activated or deactivated, or destroyed (from the Destroy call on, when
    // IsAlive turns false); a component added, enabled or disabled, or destroyed. Field and
    // transform values are not part of it. Lets a system remember the result of a walk (the
    // UI's layout) until the tree changes.
    uint64_t hierarchyVersion() const { return m_hierarchyVersion; }
    void NoteHierarchyChange() { ++m_hierarchyVersion; }

private:
    friend class SceneManager;
    friend class GameObject;
    friend class Component;
    struct RoutineScheduler;
    struct InvokeQueue;
    void ReportCallbackError(const Component* c, const char* callback, const std::exception& e);
    static std::vector<std::pair<std::string, std::function<void(World&)>>>& Initializers();
    void RunFixedSteps();
    void RemoveDestroyed();
    void DestroyNow(GameObject& go);
    void DestroyNow(Component& c);

    // Cached callback lists: components that are enabled, active, started and override the hook
    // (the start list holds those waiting for Start). Slots of removed components are nulled and
    // compacted after the pass, so the order stays stable and no pass allocates.
    enum ListKind { kFixedList, kUpdateList, kLateList, kStartList, kListCount };
    void AddToList(int kind, Component& c);
    void RemoveFromList(int kind, Component& c);
    void CompactList(int kind);
    void JoinLists(Component& c);
    void LeaveLists(Component& c);
    void FlushStarts();
    template <int Kind> void RunPass();
    template <class F> void ForEachSystem(const char* hook, F&& f);
    void AdvanceTime(float unscaledDeltaTime);
    void RunInvokes();
    void MarkDestroyRequested(GameObject& go);
    void ReleaseComponent(Component& c);
    void Sweep();
    void MoveSubtreeToScene(GameObject& root, Scene& target);
    void LinkChild(Transform& parent, Transform& child);
    static bool IsTransform(const Component& c);
    static int32_t& RoutineHead(Component& c) { return c.m_routineHead; }
    static uint32_t& InvokeCount(Component& c) { return c.m_invokeCount; }
    friend class Transform;
    friend double detail::RoutineGameTime();
    friend double detail::RoutineRealTime();
    friend uint64_t detail::StartNestedRoutine(Routine&& child);

    std::vector<Component*> m_lists[kListCount];
    size_t m_listHoles[kListCount] = {};
    bool m_sweepPending = false;
    uint64_t m_hierarchyVersion = 0;

    WorldOptions m_options;
    Console m_console;
    std::unique_ptr<Settings> m_settings;
    Assets m_assets;
    std::unique_ptr<SceneManager> m_sceneManager;
    std::vector<std::unique_ptr<Subsystem>> m_systems;
    std::vector<Subsystem*> m_systemTable;  // by system slot; null where none was made
    std::vector<size_t> m_systemSlots;      // the slot of each of m_systems
    std::unique_ptr<RoutineScheduler> m_routines;
    std::unique_ptr<InvokeQueue> m_invokes;
    std::vector<Ref<Object>> m_destroyQueue;
    struct DelayedDestroy { Ref<Object> target; double at; };
    std::vector<DelayedDestroy> m_delayedDestroy;
    double m_fixedAccumulator = 0;
    const Component* m_running = nullptr;
    World* m_previous = nullptr;
};

template <class T> T* World::FindObjectOfType(bool includeInactive) const {
    for (const auto& s : m_sceneManager->scenes())
        for (const auto& go : s->objects()) {
            if (!go->IsAlive() || (!includeInactive && !go->activeInHierarchy())) continue;
            if (T* c = go->template GetComponent<T>()) return c;
        }
    return nullptr;
}

template <class T> std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& s : m_sceneManager->scenes())
        for (const auto& go : s->objects()) {
            if (!go->IsAlive() || (!includeInactive && !go->activeInHierarchy())) continue;
            for (const auto& c : go->components())
                if (auto* t = ComponentCast<T>(c.get()); t && t->IsAlive()) out.push_back(t);
        }
    return out;
}

// Shorthands on the current world.
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    World* w = World::Current();
    return w ? w->FindObjectOfType<T>(includeInactive) : nullptr;
}

}  // namespace sky
