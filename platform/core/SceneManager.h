#pragma once
// Scene loading. Scene names resolve only to content/scenes/<name>.json; a name that is empty,
// holds a path separator, "..", or characters other than letters, digits, space, '_' and '-'
// is refused with a console error and a failed operation.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class Scene;
class World;
class GameObject;

enum class LoadSceneMode { Single, Additive };

// Progress of one asynchronous load; shared by the caller and the scene manager.
struct AsyncOperation {
    // 0 to 1; reaches 0.9 when the scene is built and 1 when it is active.
    float progress = 0;
    bool isDone = false;
    // Set when the load failed (bad name, unreadable or invalid file); isDone is then true.
    bool failed = false;
    std::string error;
    // While false, a built scene waits at progress 0.9 without activating.
    bool allowSceneActivation = true;
    std::string sceneName;
};

class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();

    // Starts loading; the scene is read and built over the next frames and activated at the
    // end of a frame. Single mode then removes every other scene except surviving objects and
    // makes the new scene active; additive mode adds it.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads and activates within this call (tests, the headless runner's --scene).
    // Returns the scene, or nullptr with the error logged.
    Scene* LoadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    void UnloadScene(Scene& scene);

    Scene* GetActiveScene() const { return m_active; }
    void SetActiveScene(Scene& scene) { m_active = &scene; }
    Scene* GetSceneByName(std::string_view name) const;
    // True while a load of the scene `name` is under way (started, not yet activated or failed).
    bool IsLoading(std::string_view name) const;
    // Loaded scenes in load order (the surviving-objects scene, when it exists, is first).
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return m_scenes; }
    // The scene of objects marked DontDestroyOnLoad; created on first use.
    Scene& persistentScene();
    // A new empty scene (run-time objects of tests and tools).
    Scene& CreateScene(std::string name);

    // Called after each scene activation, with the scene and the mode.
    using SceneLoaded = std::function<void(Scene&, LoadSceneMode)>;
    int AddSceneLoadedListener(SceneLoaded listener);
    void RemoveSceneLoadedListener(int id);

    // True when name is acceptable as a scene name (see above).
    static bool IsValidSceneName(std::string_view name);

    // Frame hooks, called by World.
    void AdvanceLoads();       // read and build pending scenes (one stage per frame)
    void ActivateFinished();   // end of frame: activate built scenes

private:
    friend class SceneBuilder;
    struct Pending;
    // A scene object that is not (yet) in the loaded list.
    std::unique_ptr<Scene> MakeScene(std::string name);
    Scene& AddLoaded(std::unique_ptr<Scene> scene, bool front = false);
    void RemoveScene(Scene& scene);
    // Reads, parses and builds one stage of a pending load; false when the load failed.
    bool Advance(Pending& p);
    void Fail(AsyncOperation& op, const std::string& message);
    void Activate(Pending& p);
    // Calls off the pending loads that components of `scene` asked for.
    void CancelRequestedBy(const Scene& scene);
    // Removes the scene's objects through the world's destruction path.
    void DestroyObjectsOf(Scene& scene);
    World& m_world;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    Scene* m_active = nullptr;
    Scene* m_persistent = nullptr;
    std::vector<std::unique_ptr<Pending>> m_pending;
    std::vector<std::pair<int, SceneLoaded>> m_loadedListeners;
    int m_nextListener = 1;
    int m_nextHandle = 1;
    // Unloaded scenes that still held objects after their removal (a component that keeps
    // re-creating objects); emptied scenes are freed at once.
    std::vector<std::unique_ptr<Scene>> m_unloaded;
};

}  // namespace sky
