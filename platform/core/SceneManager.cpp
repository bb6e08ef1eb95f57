#include "platform/core/SceneManager.h"
#include "platform/core/JsonInput.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/reflect/SceneLoader.h"
#include "platform/reflect/detail/Staging.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace sky {

namespace {

// Progress marks of the staged load; 0.9 means "built, waiting to activate".
constexpr float kProgressRead = 0.3f;
constexpr float kProgressParsed = 0.6f;
constexpr float kProgressBuilt = 0.9f;

std::string SceneFileName(std::string_view name) { return "scenes/" + std::string(name) + ".json"; }

}  // namespace

struct SceneManager::Pending {
    enum class Stage { Read, Parse, Build, Built };
    std::shared_ptr<AsyncOperation> op;
    std::string name;
    LoadSceneMode mode = LoadSceneMode::Single;
    Stage stage = Stage::Read;
    std::string file;  // as named in errors: "scenes/<name>.json"
    std::string text;
    nlohmann::json doc;
    std::unique_ptr<Scene> scene;
    StagedObjects staged;
    // Handle of the scene whose component asked for the load; 0 when none did (the engine,
    // a tool, the console).
    int requester = 0;
};

SceneManager::SceneManager(World& world) : m_world(world) {}

SceneManager::~SceneManager() {
    m_pending.clear();
    // Children before parents, so no object ever points at a freed parent.
    for (auto* list : {&m_scenes, &m_unloaded})
        for (auto& scene : *list)
            while (!scene->m_objects.empty()) scene->m_objects.pop_back();
}

bool SceneManager::IsValidSceneName(std::string_view name) {
    if (name.empty()) return false;
    for (char ch : name) {
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' ||
                  ch == '_' || ch == '-';
        if (!ok) return false;  // also refuses '/', '\\' and every "..", which needs '.'
    }
    return true;
}

void SceneManager::Fail(AsyncOperation& op, const std::string& message) {
    op.failed = true;
    op.isDone = true;
    op.error = message;
    m_world.console().Error(message);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = std::string(name);
    if (!IsValidSceneName(name)) {
        Fail(*op, "Scene name '" + std::string(name) +
                      "' is refused: use letters, digits, spaces, '_' and '-' only (no paths)");
        return op;
    }
    auto p = std::make_unique<Pending>();
    p->op = op;
    p->name = std::string(name);
    p->mode = mode;
    p->file = SceneFileName(name);
    if (const Component* c = m_world.runningComponent())
        p->requester = c->gameObject().scene().handle();
    m_pending.push_back(std::move(p));
    return op;
}

bool SceneManager::Advance(Pending& p) {
    try {
        switch (p.stage) {
            case Pending::Stage::Read: {
                std::ifstream in(m_world.assets().root() / "scenes" / (p.name + ".json"), std::ios::binary);
                if (!in) throw LoadError(p.file, "", "cannot read the file (no such scene?)");
                std::stringstream text;
                text << in.rdbuf();
                p.text = text.str();
                p.stage = Pending::Stage::Parse;
                p.op->progress = kProgressRead;
                return true;
            }
            case Pending::Stage::Parse:
                try {
                    p.doc = ParseJsonInput(p.text, kContentJsonLimits);
                } catch (const JsonInputError& e) {
                    throw LoadError(p.file, e.pointer, e.what());
                }
                p.text.clear();
                p.stage = Pending::Stage::Build;
                p.op->progress = kProgressParsed;
                return true;
            case Pending::Stage::Build:
                p.scene = MakeScene(p.name);
                p.staged = detail::BuildSceneInto(m_world, *p.scene, p.doc, p.file);
                p.doc = nullptr;
                p.stage = Pending::Stage::Built;
                p.op->progress = kProgressBuilt;
                return true;
            case Pending::Stage::Built:
                return true;
        }
    } catch (const LoadError& e) {
        Fail(*p.op, "Scene '" + p.name + "' failed to load: " + e.what());
    } catch (const std::exception& e) {
        // Anything else a component's constructor or a loader threw; still one clear line.
        Fail(*p.op, "Scene '" + p.name + "' failed to load: " + p.file + ": " + e.what());
    }
    p.staged = StagedObjects();
    p.scene.reset();
    return false;
}

void SceneManager::AdvanceLoads() {
    for (auto& p : m_pending)
        if (!p->op->failed) Advance(*p);
    std::erase_if(m_pending, [](const std::unique_ptr<Pending>& p) { return p->op->failed; });
}

void SceneManager::ActivateFinished() {
    // In request order: a built scene held back by allowSceneActivation holds back later ones.
    while (!m_pending.empty()) {
        Pending& p = *m_pending.front();
        if (p.stage != Pending::Stage::Built || !p.op->allowSceneActivation) break;
        std::unique_ptr<Pending> owned = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        Activate(*owned);
    }
}

void SceneManager::CancelRequestedBy(const Scene& scene) {
    // A load still pending when the scene that asked for it goes would otherwise land on top of
    // whatever replaced it (a second set of player rigs over the level selection).
    for (auto& p : m_pending)
        if (p->requester == scene.handle() && !p->op->failed) {
            p->op->failed = true;
            p->op->isDone = true;
            p->op->error = "cancelled: '" + scene.name() + "', which asked for it, was unloaded";
            m_world.console().Log("Scene '" + p->name + "' load " + p->op->error);
        }
    std::erase_if(m_pending, [](const std::unique_ptr<Pending>& p) { return p->op->failed; });
}

void SceneManager::Activate(Pending& p) {
    Scene& scene = AddLoaded(std::move(p.scene));
    if (p.mode == LoadSceneMode::Single) {
        // The level that ends here may have left progress in the write queue.
        if (std::string why = m_world.settings().Flush(std::chrono::milliseconds(200)); !why.empty())
            m_world.console().Warning("Settings not yet saved at the scene change: " + why);
        // The new scene is active before the old ones go, so objects made during their
        // OnDisable/OnDestroy land in it rather than in a scene about to vanish.
        m_active = &scene;
        std::vector<Scene*> old;
        for (auto& s : m_scenes)
            if (s.get() != &scene && s.get() != m_persistent) old.push_back(s.get());
        for (Scene* s : old) {
            DestroyObjectsOf(*s);
            RemoveScene(*s);
        }
    } else if (!m_active || m_active == m_persistent) {
        m_active = &scene;
    }
    p.staged.Activate(scene);
    p.op->progress = 1.0f;
    p.op->isDone = true;

    for (auto& system : m_world.systems()) system->OnSceneActivated(scene);
    // Copied: a listener may add or remove listeners.
    auto listeners = m_loadedListeners;
    for (auto& [id, listener] : listeners) {
        try {
            listener(scene, p.mode);
        } catch (const std::exception& e) {
            m_world.console().Error("A scene-loaded listener failed for '" + scene.name() + "': " + e.what());
        }
    }
    if (p.mode == LoadSceneMode::Single) m_world.assets().UnloadUnused();
}

Scene* SceneManager::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
    auto op = LoadSceneAsync(name, mode);
    if (op->failed) return nullptr;
    std::unique_ptr<Pending> p = std::move(m_pending.back());
    m_pending.pop_back();
    while (p->stage != Pending::Stage::Built)
        if (!Advance(*p)) return nullptr;
    Scene* scene = p->scene.get();
    Activate(*p);
    return scene;
}

void SceneManager::DestroyObjectsOf(Scene& scene) {
    // OnDisable/OnDestroy may create objects in this scene again; a few rounds clear those,
    // and the bound keeps a component that always re-creates itself from hanging the load.
    for (int round = 0; round < 8 && !scene.m_objects.empty(); ++round) {
        std::vector<Ref<GameObject>> roots;
        for (GameObject* root : scene.GetRootGameObjects()) roots.emplace_back(root);
        if (roots.empty()) break;
        // One sweep for the whole scene rather than one per root.
        for (auto& root : roots)
            if (GameObject* go = root.Get(); go && go->isLive()) m_world.DestroyNow(*go);
        m_world.Sweep();
    }
}

void SceneManager::UnloadScene(Scene& scene) {
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it == m_scenes.end()) {
        m_world.console().Warning("UnloadScene: scene '" + scene.name() + "' is not loaded");
        return;
    }
    DestroyObjectsOf(scene);
    RemoveScene(scene);
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (const auto& s : m_scenes)
        if (s->name() == name) return s.get();
    return nullptr;
}

bool SceneManager::IsLoading(std::string_view name) const {
    for (const auto& p : m_pending)
        if (p->name == name && !p->op->isDone) return true;
    return false;
}

Scene& SceneManager::persistentScene() {
    if (!m_persistent) m_persistent = &AddLoaded(MakeScene("DontDestroyOnLoad"), true);
    return *m_persistent;
}

Scene& SceneManager::CreateScene(std::string name) {
    Scene& scene = AddLoaded(MakeScene(std::move(name)));
    if (!m_active) m_active = &scene;
    return scene;
}

int SceneManager::AddSceneLoadedListener(SceneLoaded listener) {
    int id = m_nextListener++;
    m_loadedListeners.emplace_back(id, std::move(listener));
    return id;
}

void SceneManager::RemoveSceneLoadedListener(int id) {
    std::erase_if(m_loadedListeners, [id](const auto& l) { return l.first == id; });
}

std::unique_ptr<Scene> SceneManager::MakeScene(std::string name) {
    return std::unique_ptr<Scene>(new Scene(m_world, std::move(name), m_nextHandle++));
}

Scene& SceneManager::AddLoaded(std::unique_ptr<Scene> scene, bool front) {
    Scene& ref = *scene;
    ref.m_loaded = true;
    if (front) m_scenes.insert(m_scenes.begin(), std::move(scene));
    else m_scenes.push_back(std::move(scene));
    return ref;
}

void SceneManager::RemoveScene(Scene& scene) {
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it == m_scenes.end()) return;
    CancelRequestedBy(scene);
    scene.m_loaded = false;
    // An emptied scene is freed: keeping every one (and its object list's capacity) grew a
    // long session by about 2 kB a level. One whose objects outlived the removal rounds stays
    // allocated until the manager goes, so those objects keep a valid scene.
    std::unique_ptr<Scene> owned = std::move(*it);
    m_scenes.erase(it);
    if (m_persistent == &scene) m_persistent = nullptr;
    const bool wasActive = m_active == &scene;
    if (!owned->m_objects.empty()) m_unloaded.push_back(std::move(owned));
    if (wasActive) {
        m_active = nullptr;
        for (auto r = m_scenes.rbegin(); r != m_scenes.rend(); ++r)
            if (r->get() != m_persistent) {
                m_active = r->get();
                break;
            }
    }
}

}  // namespace sky
