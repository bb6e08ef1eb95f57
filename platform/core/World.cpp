/*
 * Runs a world: its frame order, the lists of component callbacks, the creation and destruction of
 * objects, and lookups over its scenes. Frame goes through input, scene loads, time, fixed steps,
 * Start, Update, routines, invokes, animation, LateUpdate, destruction and rendering, in that
 * order. Components join the pass lists once they are enabled and started, and leave them when
 * disabled. Destroy marks and queues; RemoveDestroyed later calls DestroyNow, which runs the
 * callbacks and releases handles, and Sweep then frees the objects. Component callbacks may change
 * the world while it is being walked, so the loops around them go by index or over Ref snapshots.
 */
#include "platform/core/World.h"

#include "platform/core/Assert.h"
#include "platform/core/detail/Scheduler.h"
#include "platform/core/detail/TypeName.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace sky {

namespace {

// The worlds alive on this thread, newest last, plus the worlds made current by CurrentScope.
// The list is reached through a plain pointer so that a World with static storage, destroyed at
// exit after this thread's thread_local objects, finds an empty list instead of a destroyed one.
thread_local std::vector<World*>* t_worlds = nullptr;

struct WorldListReaper {
    ~WorldListReaper() {
        delete t_worlds;
        t_worlds = nullptr;
    }
};

std::vector<World*>& Worlds() {
    if (!t_worlds) {
        // Built the first time control passes here, so only a thread that makes a list registers a
        // reaper for its exit.
        thread_local WorldListReaper reaper;
        t_worlds = new std::vector<World*>();
    }
    return *t_worlds;
}

struct SteadyClock final : Time::Clock {
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};
const SteadyClock g_steadyClock;

// Makes a world current for the span of a call into it, so that World::Current() inside its
// callbacks is that world even when a newer one exists on this thread.
struct CurrentScope {
    // The world is in the list already from its constructor, so this adds a second entry. The
    // destructor takes off the last entry whatever it is, so scopes, and worlds made inside them,
    // must end in reverse order.
    explicit CurrentScope(World* w) { Worlds().push_back(w); }
    ~CurrentScope() { Worlds().pop_back(); }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;
};

// Walks up the parents and puts each name in front: Hand under Arm under Body gives Body/Arm/Hand.
std::string PathOf(const GameObject& go) {
    std::string path = go.name();
    for (const Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

// Depth first, with each object added before its children, so a parent precedes its descendants in
// out.
void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) CollectSubtree(child->gameObject(), out);
}

// Refs rather than raw pointers: a callback may destroy a component further along, whose Ref then
// yields null, or change the object's component vector while the caller loops.
std::vector<Ref<Component>> SnapshotComponents(const GameObject& go) {
    std::vector<Ref<Component>> out;
    out.reserve(go.components().size());
    for (const auto& c : go.components()) out.emplace_back(c.get());
    return out;
}

}  // namespace

// Looks at the pointer itself instead of calling Worlds(), so asking never creates a list. Null
// means no world is alive on this thread.
World* World::Current() { return t_worlds && !t_worlds->empty() ? t_worlds->back() : nullptr; }

// Each call takes the next number from 0 up; the atomic keeps two threads from getting the same
// one.
size_t detail::NewSystemSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

World::World(WorldOptions options) : m_options(std::move(options)), m_assets(m_options.contentRoot) {
    m_previous = Current();
    // Current from here on, so that whatever is built or run below finds this world through
    // Current().
    Worlds().push_back(this);
    random.Seed(m_options.seed);
    m_console.SetEcho(m_options.echoConsole);
    time.clock = &g_steadyClock;
    time.clockOrigin = g_steadyClock.Now();
    for (auto& list : m_lists) list.reserve(256);
    m_routines = std::make_unique<RoutineScheduler>(*this);
    m_invokes = std::make_unique<InvokeQueue>();
    m_settings = std::make_unique<Settings>(m_options.settingsPath);
    m_sceneManager = std::make_unique<SceneManager>(*this);
    // Last, because an initializer gets the world by reference and may use its scheduler, settings
    // and scenes.
    for (auto& [key, init] : Initializers()) init(*this);
}

// A function-local static is built on first use, so initializers can be added during static
// initialisation of other source files, whatever order those run in.
std::vector<std::pair<std::string, std::function<void(World&)>>>& World::Initializers() {
    static std::vector<std::pair<std::string, std::function<void(World&)>>> list;
    return list;
}

// The first initializer under a key wins and later ones with that key are dropped. Worlds that
// already exist are not affected, since the list is only run by the constructor.
void World::AddInitializer(std::string key, std::function<void(World&)> initializer) {
    auto& list = Initializers();
    for (const auto& [k, f] : list)
        if (k == key) return;
    list.emplace_back(std::move(key), std::move(initializer));
}

World::~World() {
    {
        CurrentScope scope(this);
        // Objects first, while the systems that hold pointers to their components still exist.
        m_delayedDestroy.clear();
        m_destroyQueue.clear();
        // An OnDestroy may create new root objects, so the scenes are searched again after each
        // round. The limit of four keeps callbacks that go on spawning from holding up the
        // destructor for good.
        for (int round = 0; round < 4; ++round) {
            std::vector<Ref<GameObject>> roots;
            for (const auto& scene : m_sceneManager->scenes())
                for (const auto& go : scene->objects())
                    if (!go->m_removing && !go->transform().parent()) roots.emplace_back(go.get());
            if (roots.empty()) break;
            // Destroying one root may run a callback that destroys another one in this list; its
            // Ref is then null and it is skipped.
            for (auto& r : roots)
                if (GameObject* go = r.Get()) DestroyNow(*go);
            Sweep();
        }
        m_routines->StopEverything();
        m_invokes->items.clear();
        m_sceneManager.reset();
        // Newest first: later systems may use earlier ones while they shut down.
        while (!m_systems.empty()) {
            // m_systemSlots runs parallel to m_systems, so both lose their last entry together.
            // The table entry is cleared first, so it doesn't point at a system whose destructor
            // is running.
            m_systemTable[m_systemSlots.back()] = nullptr;
            m_systemSlots.pop_back();
            m_systems.pop_back();
        }
        m_systemTable.clear();
        m_settings.reset();
    }
    // The scope above has popped its own entry, so this removes the one pushed by the constructor.
    // The search starts at the newest end; std::next(it).base() is the forward iterator to the
    // element that the reverse iterator it refers to.
    if (t_worlds) {
        auto it = std::find(t_worlds->rbegin(), t_worlds->rend(), this);
        if (it != t_worlds->rend()) t_worlds->erase(std::next(it).base());
    }
}

// Compares addresses with the object's own transform, so no cast is needed. Used to keep
// transforms out of the callbacks and to refuse destroying them apart from their object.
bool World::IsTransform(const Component& c) { return c.m_gameObject && &c.m_gameObject->transform() == &c; }

// Errors ----------------------------------------------------------------------------------------

void World::ReportCallbackError(const Component* c, const char* callback, const std::exception& e) {
    // With an object the line reads like "Body/Arm/Door.Update: bad index"; without one it is just
    // "Update: bad index".
    std::string who;
    if (c && c->m_gameObject) who = PathOf(*c->m_gameObject) + "/" + c->TypeName() + ".";
    m_console.Error(who + callback + ": " + e.what());
}

template <class F> void World::ForEachSystem(const char* hook, F&& f) {
    // By index: a hook may create another system.
    for (size_t i = 0; i < m_systems.size(); ++i) {
        // Points at the system itself, not at the vector's slot, so it stays good if the hook
        // makes m_systems grow. Each system has its own try block: one that throws is logged and
        // the rest still run.
        Subsystem* s = m_systems[i].get();
        try {
            f(*s);
        } catch (const std::exception& e) {
            m_console.Error(detail::ShortTypeName(typeid(*s)) + "." + hook + ": " + e.what());
        }
    }
}

// Callback lists ------------------------------------------------------------------------------

void World::AddToList(int kind, Component& c) {
    // The component stores its slot for each list, with a negative value for not listed. That
    // makes joining twice harmless and lets RemoveFromList find the entry without a search.
    if (c.m_listSlot[kind] >= 0) return;
    c.m_listSlot[kind] = static_cast<int32_t>(m_lists[kind].size());
    m_lists[kind].push_back(&c);
}

void World::RemoveFromList(int kind, Component& c) {
    int32_t slot = c.m_listSlot[kind];
    if (slot < 0) return;
    SKY_ASSERT(static_cast<size_t>(slot) < m_lists[kind].size() && m_lists[kind][static_cast<size_t>(slot)] == &c);
    // Leaves a hole instead of erasing, so the stored slots of the other components stay right and
    // a pass now running over this list neither skips nor repeats anyone.
    m_lists[kind][static_cast<size_t>(slot)] = nullptr;
    c.m_listSlot[kind] = -1;
    ++m_listHoles[kind];
}

// Slides the live entries down in their order and renumbers their slots: A, hole, B becomes A, B,
// with B's slot going from 2 to 1. Must not run while a pass is walking the same list, because
// entries change index.
void World::CompactList(int kind) {
    auto& list = m_lists[kind];
    size_t out = 0;
    for (Component* c : list) {
        if (!c) continue;
        c->m_listSlot[kind] = static_cast<int32_t>(out);
        list[out++] = c;
    }
    list.resize(out);
    m_listHoles[kind] = 0;
}

void World::JoinLists(Component& c) {
    // Before its Start a component is only in the start list. FlushStarts sets m_started and calls
    // this again, and then the hook bits decide which passes it joins.
    if (!c.m_started) {
        AddToList(kStartList, c);
        return;
    }
    if (c.m_hooks & Component::kHookFixed) AddToList(kFixedList, c);
    if (c.m_hooks & Component::kHookUpdate) AddToList(kUpdateList, c);
    if (c.m_hooks & Component::kHookLate) AddToList(kLateList, c);
}

void World::LeaveLists(Component& c) {
    for (int k = 0; k < kListCount; ++k) RemoveFromList(k, c);
}

void World::FlushStarts() {
    auto& list = m_lists[kStartList];
    if (list.empty()) return;
    // By index: a Start may enable more components, which join this list.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        RemoveFromList(kStartList, *c);
        if (c->m_started || !c->m_enabledCalled || c->m_destroyRequested) continue;
        // Set before the call, so a component that disables and re-enables itself inside Start
        // goes straight to the pass lists and doesn't get a second Start. The JoinLists below then
        // finds it listed and adds nothing.
        c->m_started = true;
        Ref<Component> self(c);
        Guard(c, "Start", [c] { c->Start(); });
        // Start may have destroyed or disabled the component. The Ref is tested first, since c may
        // no longer point at anything.
        if (self && c->m_enabledCalled && !c->m_removing) JoinLists(*c);
    }
    // Each entry was taken out as the loop reached it, including those added meanwhile, so only
    // holes are left to drop.
    list.clear();
    m_listHoles[kStartList] = 0;
}

template <int Kind> void World::RunPass() {
    constexpr uint8_t bit = Kind == kFixedList ? Component::kHookFixed : Kind == kUpdateList ? Component::kHookUpdate : Component::kHookLate;
    constexpr const char* name = Kind == kFixedList ? "FixedUpdate" : Kind == kUpdateList ? "Update" : "LateUpdate";
    auto& list = m_lists[Kind];
    // Components that join during the pass wait for the next one.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        // Read from the list anew at each index: a component joining during the pass may
        // reallocate the vector, and one leaving it turns its slot to null.
        Component* c = list[i];
        if (!c || c->m_destroyRequested) continue;
        Guard(c, name, [c] {
            if constexpr (Kind == kFixedList) c->FixedUpdate();
            else if constexpr (Kind == kUpdateList) c->Update();
            else c->LateUpdate();
        });
        // The default body clears the bit: the type has no such hook, stop calling it.
        if (list[i] == c && !(c->m_hooks & bit)) RemoveFromList(Kind, *c);
    }
    // Compacts once holes make up more than a quarter of the list, or number more than 64: 30
    // holes in 100 slots give 120 > 100. Below that the pass just steps over them.
    if (m_listHoles[Kind] * 4 > list.size() || m_listHoles[Kind] > 64) CompactList(Kind);
}

// Lifecycle -----------------------------------------------------------------------------------

void World::OnComponentAttached(Component& c) { RefreshComponentState(c); }

// Brings one component in line with its object's state. Awake runs once, when the object is first
// active, even if the component itself is disabled; OnEnable or OnDisable follows only if the
// wanted state differs from m_enabledCalled, so calling this again with nothing changed has no
// effect.
void World::RefreshComponentState(Component& c) {
    GameObject* go = c.m_gameObject;
    if (!go || !go->m_live || c.m_removing || IsTransform(c)) return;
    if (go->m_activeInHierarchy && !c.m_awoken && !c.m_destroyRequested) {
        // Set before the call, so an Awake that leads back here doesn't run a second time.
        c.m_awoken = true;
        Ref<Component> self(&c);
        Guard(&c, "Awake", [&c] { c.Awake(); });
        if (!self || c.m_removing) return;
    }
    // Worked out after Awake, which may have disabled the component, deactivated its object or
    // asked for destruction.
    bool want = go->m_activeInHierarchy && c.m_enabled && !c.m_destroyRequested;
    if (want != c.m_enabledCalled) NoteHierarchyChange();
    if (want && !c.m_enabledCalled) {
        // Flag and lists first: an OnEnable that disables its component undoes both cleanly.
        c.m_enabledCalled = true;
        JoinLists(c);
        Guard(&c, "OnEnable", [&c] { c.OnEnable(); });
    } else if (!want && c.m_enabledCalled) {
        // Flag and lists are changed before the callback here too, so an OnDisable that re-enables
        // the component finds a consistent state.
        c.m_enabledCalled = false;
        LeaveLists(c);
        Guard(&c, "OnDisable", [&c] { c.OnDisable(); });
    }
}

// Frame ---------------------------------------------------------------------------------------

void World::AdvanceTime(float udt) {
    // A NaN, infinite or negative step counts as 0; otherwise one bad value would stay in the
    // running sums for good.
    if (!std::isfinite(udt) || udt < 0) udt = 0;
    ++time.frameCount;
    time.unscaledDeltaTime = udt;
    time.unscaledTime += udt;
    // Holding the world, or a time scale that is zero, negative or not finite, freezes scaled time
    // while unscaledTime goes on.
    float scale = !time.held && std::isfinite(time.timeScale) && time.timeScale > 0 ? time.timeScale : 0.0f;
    // The cap comes before the scale and touches scaled time only: a step of 0.5 with a maximum of
    // 0.1 and a scale of 2 gives a deltaTime of 0.2, while unscaledTime grows by 0.5.
    float capped = time.maximumDeltaTime > 0 ? std::min(udt, time.maximumDeltaTime) : udt;
    time.deltaTime = capped * scale;
    time.time += time.deltaTime;
    // Exponential smoothing; the first frame starts from its own value.
    time.smoothDeltaTime = time.frameCount == 1 ? time.deltaTime : time.smoothDeltaTime + (time.deltaTime - time.smoothDeltaTime) * 0.2f;
}

void World::RunFixedSteps() {
    // Read once per frame, so a callback that changes fixedDeltaTime affects the next frame, not
    // the steps still to run in this one.
    const float fixed = time.fixedDeltaTime;
    // A step of zero would never use up the accumulator and the loop below wouldn't end. The
    // negated comparison also catches NaN.
    if (!(fixed > 0) || !std::isfinite(fixed)) return;
    // What doesn't fill a step is carried over: a deltaTime of 0.05 with a fixed step of 0.02 runs
    // two steps and keeps about 0.01 for the next frame.
    m_fixedAccumulator += time.deltaTime;
    const float frameDelta = time.deltaTime;
    // The epsilon absorbs float noise when the frame step equals the fixed step.
    while (m_fixedAccumulator + 1e-7 >= fixed) {
        m_fixedAccumulator -= fixed;
        time.fixedTime += fixed;
        time.inFixedTimeStep = true;
        // Code called within a step reads the fixed step from deltaTime; the frame's own value is
        // put back after the loop.
        time.deltaTime = fixed;
        // Flushed before each step, so a component enabled during the previous step has its Start
        // before its first FixedUpdate.
        FlushStarts();
        RunPass<kFixedList>();
        ForEachSystem("FixedStep", [fixed](Subsystem& s) { s.FixedStep(fixed); });
    }
    // The epsilon can let a step run a touch early, which leaves the accumulator slightly below
    // zero.
    if (m_fixedAccumulator < 0) m_fixedAccumulator = 0;
    time.inFixedTimeStep = false;
    time.deltaTime = frameDelta;
}

void World::Frame(float unscaledDeltaTime) {
    CurrentScope scope(this);
    ForEachSystem("PollInput", [](Subsystem& s) { s.PollInput(); });
    // Caught here so that a failed load is logged and the rest of the frame still runs.
    try {
        m_sceneManager->AdvanceLoads();
    } catch (const std::exception& e) {
        m_console.Error(std::string("SceneManager.AdvanceLoads: ") + e.what());
    }
    AdvanceTime(unscaledDeltaTime);
    RunFixedSteps();
    // Needed again although RunFixedSteps flushes too: a frame may hold no fixed step at all, and
    // the last step may have enabled new components.
    FlushStarts();
    RunPass<kUpdateList>();
    m_routines->Tick();
    RunInvokes();
    const float dt = time.deltaTime;
    ForEachSystem("AnimationStep", [dt](Subsystem& s) { s.AnimationStep(dt); });
    RunPass<kLateList>();
    ForEachSystem("LateStep", [](Subsystem& s) { s.LateStep(); });
    // Objects queued by Destroy during the callbacks above are still in memory up to this point,
    // and are gone before Render.
    RemoveDestroyed();
    try {
        m_sceneManager->ActivateFinished();
    } catch (const std::exception& e) {
        m_console.Error(std::string("SceneManager.ActivateFinished: ") + e.what());
    }
    ForEachSystem("Render", [](Subsystem& s) { s.Render(); });
}

void World::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Frame(dt);
}

void World::Run(float seconds, float dt) {
    // Zero, negative or NaN arguments run no frames; the test also keeps the division below from
    // dividing by zero.
    if (!(dt > 0) || !(seconds > 0)) return;
    // Tolerance so that 1.0 s at 1/60 s is 60 frames, not 61.
    Step(static_cast<int>(std::ceil(seconds / dt - 1e-4)), dt);
}

// Objects -------------------------------------------------------------------------------------

void World::LinkChild(Transform& parent, Transform& child) {
    NoteHierarchyChange();
    // The child must not have a parent yet, since nothing here takes it out of an old parent's
    // list.
    child.m_parent = &parent;
    parent.m_children.push_back(&child);
    // Gives the child a new version, so world values cached before the link are worked out again
    // under the new parent.
    child.Touch();
}

GameObject& World::CreateGameObject(std::string name, Transform* parent, Scene* scene) {
    if (parent && parent->gameObject().m_removing) {
        m_console.Error("CreateGameObject: '" + name + "' can't be created under '" + parent->gameObject().name() +
                        "', which is being destroyed; it is created at the root instead");
        parent = nullptr;
    }
    // A parent's scene wins over the scene argument, so that a child is in the same scene as its
    // parent. With neither given, the active scene is used.
    Scene* s = parent ? &parent->gameObject().scene() : scene ? scene : m_sceneManager->GetActiveScene();
    if (!s) {
        s = &m_sceneManager->CreateScene("Untitled");
        m_sceneManager->SetActiveScene(*s);
    }
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, *s, std::move(name)));
    GameObject& go = *owned;
    go.m_live = true;
    NoteHierarchyChange();
    s->m_objects.push_back(std::move(owned));
    if (parent) LinkChild(*parent, go.transform());
    // The parent's flag already takes its own ancestors into account, so looking one level up is
    // enough.
    go.m_activeInHierarchy = go.m_activeSelf && (!parent || parent->gameObject().m_activeInHierarchy);
    return go;
}

// The object is neither put in the scene's list nor set live here; AdoptObjects does both.
// RefreshComponentState ignores objects that aren't live, so no Awake or OnEnable runs until then.
std::unique_ptr<GameObject> World::NewDetachedObject(std::string name, Scene& scene) {
    return std::unique_ptr<GameObject>(new GameObject(*this, scene, std::move(name)));
}

// Works in three passes: first the objects go live and into the scene, then links and active flags
// are set, and only then do callbacks run. An Awake can therefore reach any object of the group in
// its finished place.
void World::AdoptObjects(Scene& scene, std::vector<std::unique_ptr<GameObject>> objects, Transform* parent) {
    if (parent && parent->gameObject().m_removing) {
        m_console.Error("Instantiate: the parent '" + parent->gameObject().name() +
                        "' is being destroyed; the new objects are created at the root instead");
        parent = nullptr;
    }
    Scene& target = parent ? parent->gameObject().scene() : scene;
    NoteHierarchyChange();
    std::vector<Ref<GameObject>> adopted;
    adopted.reserve(objects.size());
    for (auto& owned : objects) {
        if (!owned) continue;
        GameObject* go = owned.get();
        go->m_scene = &target;
        go->m_live = true;
        adopted.emplace_back(go);
        target.m_objects.push_back(std::move(owned));
    }
    // Parents come before children, so each object's parent has its final state already.
    for (auto& r : adopted) {
        GameObject* go = r.Get();
        Transform& t = go->transform();
        // Only the tops of the new trees are linked to the given parent; objects that came with a
        // parent keep it.
        if (!t.parent() && parent) LinkChild(*parent, t);
        Transform* p = t.parent();
        go->m_activeInHierarchy = go->m_activeSelf && (!p || p->gameObject().m_activeInHierarchy);
    }
    for (auto& r : adopted) {
        // Callbacks of earlier objects may have destroyed this one or made it inactive, so both
        // are checked again.
        GameObject* go = r.Get();
        if (!go || !go->m_activeInHierarchy) continue;
        for (auto& c : SnapshotComponents(*go))
            if (Component* comp = c.Get()) RefreshComponentState(*comp);
    }
}

void World::MoveSubtreeToScene(GameObject& root, Scene& target) {
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    Scene* from = root.m_scene;
    // The mark turns "is it in the subtree" into a flag test, so the scene's list is split in one
    // go instead of searching the subtree for each object.
    for (GameObject* go : subtree) go->m_moving = true;
    std::vector<std::unique_ptr<GameObject>> moved;
    if (from) {
        auto& list = from->m_objects;
        // Stable: keeps creation order (and so parents before children) on both sides.
        auto keep = std::stable_partition(list.begin(), list.end(), [](const auto& g) { return !g->m_moving; });
        for (auto it = keep; it != list.end(); ++it) moved.push_back(std::move(*it));
        list.erase(keep, list.end());
    }
    for (auto& owned : moved) {
        owned->m_moving = false;
        owned->m_scene = &target;
        target.m_objects.push_back(std::move(owned));
    }
    // Goes over the subtree itself, so the scene is set and the mark cleared even for objects that
    // weren't taken from a scene's list.
    for (GameObject* go : subtree) {
        go->m_moving = false;
        go->m_scene = &target;
    }
}

void World::DontDestroyOnLoad(GameObject& object) {
    // The whole tree moves, starting at its root, even when the object given is a child deep
    // inside it.
    GameObject& root = object.transform().root().gameObject();
    if (!root.m_live || root.m_removing) return;
    Scene& persistent = m_sceneManager->persistentScene();
    if (root.m_scene != &persistent) MoveSubtreeToScene(root, persistent);
}

// Destruction ---------------------------------------------------------------------------------

void World::MarkDestroyRequested(GameObject& go) {
    NoteHierarchyChange();
    go.m_destroyRequested = true;
    // RunPass skips components with this flag, so their passes stop at once although the objects
    // are removed later.
    for (auto& c : go.m_components) c->m_destroyRequested = true;
    for (Transform* child : go.transform().children()) MarkDestroyRequested(child->gameObject());
}

void World::Destroy(Object& target, float delaySeconds) {
    auto* go = dynamic_cast<GameObject*>(&target);
    auto* c = go ? nullptr : dynamic_cast<Component*>(&target);
    if (!go && !c) return;
    if (c && IsTransform(*c)) {
        m_console.Error("Destroy: the Transform of '" + c->gameObject().name() + "' can't be destroyed; destroy the object instead");
        return;
    }
    if (!target.IsAlive()) return;
    if ((go && !go->m_live) || (c && !c->gameObject().m_live)) {
        m_console.Error("Destroy: '" + (go ? go->name() : c->gameObject().name()) + "' is not part of a scene yet");
        return;
    }
    // The due time is counted in time.time, so a slowed or held world puts it off. A delay that
    // isn't positive and finite counts as none.
    if (delaySeconds > 0 && std::isfinite(delaySeconds)) {
        m_delayedDestroy.push_back({Ref<Object>(&target), time.time + delaySeconds});
        return;
    }
    if (go) MarkDestroyRequested(*go);
    else c->m_destroyRequested = true;
    NoteHierarchyChange();
    // The callbacks and the freeing wait for RemoveDestroyed, so code that still holds the pointer
    // can finish its work in this frame.
    m_destroyQueue.emplace_back(&target);
}

void World::DestroyImmediate(Object& target) {
    auto* go = dynamic_cast<GameObject*>(&target);
    auto* c = go ? nullptr : dynamic_cast<Component*>(&target);
    if (c && IsTransform(*c)) {
        m_console.Error("DestroyImmediate: the Transform of '" + c->gameObject().name() + "' can't be destroyed; destroy the object instead");
        return;
    }
    if (go) {
        if (!go->m_live) return;
        DestroyNow(*go);
    } else if (c) {
        DestroyNow(*c);
    }
    // Frees at once instead of at the end of the frame, so the caller must not use the target
    // afterwards.
    Sweep();
}

void World::RemoveDestroyed() {
    if (!m_delayedDestroy.empty()) {
        // Due entries go through Destroy and so land in the queue worked off below. Those not due
        // yet slide down over the gaps, and targets already gone are dropped.
        size_t out = 0;
        for (size_t i = 0; i < m_delayedDestroy.size(); ++i) {
            Object* o = m_delayedDestroy[i].target.Get();
            if (!o || !o->IsAlive()) continue;
            if (time.time >= m_delayedDestroy[i].at) Destroy(*o);
            else m_delayedDestroy[out++] = m_delayedDestroy[i];
        }
        m_delayedDestroy.resize(out);
    }
    // By index: OnDestroy handlers may destroy more, which goes on in this same frame.
    for (size_t i = 0; i < m_destroyQueue.size(); ++i) {
        Object* o = m_destroyQueue[i].Get();
        if (!o) continue;
        if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(*go);
        else if (auto* c = dynamic_cast<Component*>(o)) DestroyNow(*c);
    }
    m_destroyQueue.clear();
    Sweep();
}

// Cuts the component off from routines, invokes, pass lists and systems. Its handle is released
// last, so a system that is told of the destruction can still compare or look up Refs to it.
void World::ReleaseComponent(Component& c) {
    StopRoutines(c);
    CancelInvokes(c, std::nullopt);
    LeaveLists(c);
    ForEachSystem("OnComponentDestroyed", [&c](Subsystem& s) { s.OnComponentDestroyed(c); });
    c.ReleaseHandle();
}

// Each stage covers the whole subtree before the next begins: flags, OnDisable, OnDestroy, release
// of components, unlinking, release of handles. The m_removing test makes a nested call on the
// same object return at once.
void World::DestroyNow(GameObject& root) {
    if (root.m_removing) return;
    NoteHierarchyChange();
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    for (GameObject* go : subtree) {
        go->m_removing = true;
        go->m_destroyRequested = true;
        go->m_activeInHierarchy = false;
        for (auto& c : go->m_components) c->m_destroyRequested = true;
    }
    // The subtree can't change shape from here on (SetParent refuses removing objects), so the
    // list stays exact through the callbacks.
    std::vector<std::vector<Ref<Component>>> components;
    components.reserve(subtree.size());
    for (GameObject* go : subtree) components.push_back(SnapshotComponents(*go));
    for (size_t i = 0; i < subtree.size(); ++i) {
        for (auto& r : components[i]) {
            Component* c = r.Get();
            if (!c) continue;
            StopRoutines(*c);
            if (c->m_enabledCalled) {
                c->m_enabledCalled = false;
                LeaveLists(*c);
                Guard(c, "OnDisable", [c] { c->OnDisable(); });
            }
        }
    }
    for (size_t i = 0; i < subtree.size(); ++i) {
        for (auto& r : components[i]) {
            Component* c = r.Get();
            // A component that never had its Awake gets no OnDestroy either, and one already being
            // removed by a callback isn't told twice.
            if (!c || !c->m_awoken || IsTransform(*c) || c->m_removing) continue;
            c->m_removing = true;
            Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    }
    for (GameObject* go : subtree) {
        for (auto& c : go->m_components) {
            c->m_removing = true;
            ReleaseComponent(*c);
        }
    }
    // Only the root is unlinked from outside; links within the subtree can stay, as all of it goes
    // together.
    if (Transform* parent = root.transform().m_parent) {
        auto& siblings = parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &root.transform()), siblings.end());
        root.transform().m_parent = nullptr;
        root.transform().Restamp();
        // The ancestors' counts include the watches inside this subtree, so they are taken off
        // from the old parent upwards.
        if (uint32_t watches = root.transform().m_subtreeWatch) parent->AddSubtreeWatches(-static_cast<int>(watches));
        parent->Touch();
    }
    for (GameObject* go : subtree) {
        go->ReleaseHandle();
        // Marks the object for Sweep, which looks for m_released only in scenes that have
        // m_needsSweep set.
        go->m_released = true;
        if (go->m_scene) go->m_scene->m_needsSweep = true;
    }
    m_sweepPending = true;
}

void World::DestroyNow(Component& c) {
    if (c.m_removing) return;
    if (IsTransform(c)) return;
    NoteHierarchyChange();
    c.m_removing = true;
    c.m_destroyRequested = true;
    // Either callback may lead to the component being deleted, so the Ref is asked before c is
    // touched again.
    Ref<Component> self(&c);
    StopRoutines(c);
    if (c.m_enabledCalled) {
        c.m_enabledCalled = false;
        LeaveLists(c);
        Guard(&c, "OnDisable", [&c] { c.OnDisable(); });
    }
    if (self && c.m_awoken) Guard(&c, "OnDestroy", [&c] { c.OnDestroy(); });
    // Its object may have been destroyed by those callbacks, taking the component with it.
    if (!self) return;
    ReleaseComponent(c);
    GameObject& go = *c.m_gameObject;
    if (go.m_released) return;  // deleted with its object at the sweep
    auto& list = go.m_components;
    auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // Moved out and erased from the list before it is deleted, so the object's component list
        // is whole when the destructor runs.
        std::unique_ptr<Component> dying = std::move(*it);
        list.erase(it);
    }
}

void World::Sweep() {
    if (!m_sweepPending) return;
    // Cleared before the objects are deleted, so a request made by one of their destructors isn't
    // lost.
    m_sweepPending = false;
    // Dead objects of all scenes are gathered here first, so the scenes' lists are in order again
    // before any destructor runs.
    std::vector<std::unique_ptr<GameObject>> dead;
    for (const auto& scene : m_sceneManager->scenes()) {
        if (!scene->m_needsSweep) continue;
        scene->m_needsSweep = false;
        auto& list = scene->m_objects;
        auto keep = std::stable_partition(list.begin(), list.end(), [](const auto& g) { return !g->m_released; });
        for (auto it = keep; it != list.end(); ++it) dead.push_back(std::move(*it));
        list.erase(keep, list.end());
    }
    // Children before parents.
    while (!dead.empty()) dead.pop_back();
}

// Lookups -------------------------------------------------------------------------------------

GameObject* World::Find(std::string_view pathOrName) const {
    if (pathOrName.empty()) return nullptr;
    // A slash makes it a path, which each scene resolves in turn; an inactive match doesn't end
    // the search but moves it on to the next scene.
    if (pathOrName.find('/') != std::string_view::npos) {
        for (const auto& s : m_sceneManager->scenes())
            if (GameObject* go = s->Find(pathOrName); go && go->activeInHierarchy()) return go;
        return nullptr;
    }
    for (const auto& s : m_sceneManager->scenes())
        for (const auto& go : s->objects())
            if (go->IsAlive() && go->activeInHierarchy() && go->name() == pathOrName) return go.get();
    return nullptr;
}

// Goes through the scenes and their objects in list order and stops at the first active match, so
// its cost grows with the number of objects.
GameObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& s : m_sceneManager->scenes())
        for (const auto& go : s->objects())
            if (go->IsAlive() && go->activeInHierarchy() && go->CompareTag(tag)) return go.get();
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& s : m_sceneManager->scenes())
        for (const auto& go : s->objects())
            if (go->IsAlive() && go->activeInHierarchy() && go->CompareTag(tag)) out.push_back(go.get());
    return out;
}

void World::SetApplicationFocus(bool focused) {
    if (application.isFocused == focused) return;
    application.isFocused = focused;
    CurrentScope scope(this);
    // Gathered before any callback runs, since callbacks may create or destroy objects. Each
    // target is checked again when its turn comes, as an earlier callback may have disabled it.
    std::vector<Ref<Component>> targets;
    for (const auto& s : m_sceneManager->scenes())
        for (const auto& go : s->objects())
            for (const auto& c : go->components())
                if (c->m_enabledCalled && !c->m_destroyRequested) targets.emplace_back(c.get());
    // As on phones: losing focus reports focus then pause; regaining reports pause then focus.
    auto focus = [&] {
        for (auto& r : targets)
            if (Component* c = r.Get(); c && c->m_enabledCalled)
                Guard(c, "OnApplicationFocus", [c, focused] { c->OnApplicationFocus(focused); });
    };
    // Pause is the opposite of focus: losing focus passes false to OnApplicationFocus and true to
    // OnApplicationPause.
    auto pause = [&] {
        for (auto& r : targets)
            if (Component* c = r.Get(); c && c->m_enabledCalled)
                Guard(c, "OnApplicationPause", [c, focused] { c->OnApplicationPause(!focused); });
    };
    if (focused) {
        pause();
        focus();
    } else {
        focus();
        pause();
    }
}

}  // namespace sky
