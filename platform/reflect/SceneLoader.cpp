/*
 * Turns JSON documents into staged game objects and writes objects back as JSON. SceneBuilder
 * walks a document recursively, making each object, then its components, then its children;
 * references met on the way are only recorded in the LoadContext and are resolved once the whole
 * tree stands. The objects stay owned by a StagedObjects until Activate hands them to the World,
 * so a build that throws takes its half-made objects down with it. A template instance is built
 * from its own document with its own context, then adjusted by the instance's keys. Serialisation
 * writes the same shape that the builder reads.
 */
#include "platform/reflect/SceneLoader.h"
#include "platform/core/JsonInput.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/reflect/detail/Staging.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sky {

using nlohmann::json;

// Sole owner of the staged objects. The destructor body empties `objects` before the members are
// destroyed, so ownScene outlives the objects that were staged in it.
struct StagedObjects::Impl {
    World* world = nullptr;
    // Not owned through this pointer; for the public builds it is the scene that ownScene holds.
    Scene* scene = nullptr;
    // A scene of its own when built without one (public BuildScene/BuildTemplate).
    std::unique_ptr<Scene> ownScene;
    // Parents before children, in creation order.
    std::vector<std::unique_ptr<GameObject>> objects;
    // Plain pointers to the entries of `objects` that were built without a parent, in document
    // order.
    std::vector<GameObject*> roots;

    ~Impl() { DestroyAll(); }
    void DestroyAll() {
        // Children first, so no object outlives its parent even for a moment.
        while (!objects.empty()) objects.pop_back();
        roots.clear();
    }
};

// Builds the objects of one file (plus the template files it instances) into a staging area.
class SceneBuilder {
public:
    SceneBuilder(World& world, Scene& scene) : m_world(world), m_scene(scene) {
        m_out.m_impl->world = &world;
        m_out.m_impl->scene = &scene;
    }

    StagedObjects& out() { return m_out; }

    static GameObject* Root(const StagedObjects& staged) {
        // empty() has to be asked first: it also covers a moved-from StagedObjects, which has no
        // Impl to read roots from.
        return staged.empty() || staged.m_impl->roots.empty() ? nullptr : staged.m_impl->roots.front();
    }
    static std::vector<GameObject*> Roots(const StagedObjects& staged) {
        return staged.empty() ? std::vector<GameObject*>{} : staged.m_impl->roots;
    }
    // Public builds without a destination stage into a scene of their own.
    static std::unique_ptr<Scene> NewStagingScene(World& world) { return world.scenes().MakeScene(""); }
    static void Own(StagedObjects& staged, std::unique_ptr<Scene> scene) { staged.m_impl->ownScene = std::move(scene); }
    std::vector<std::unique_ptr<GameObject>>& objects() { return m_out.m_impl->objects; }
    std::vector<GameObject*>& roots() { return m_out.m_impl->roots; }

    // Objects and their subtrees -----------------------------------------------------------
    GameObject* BuildObject(const json& j, LoadContext& ctx, GameObject* parent) {
        codec::RequireObject(j, ctx);
        // Branches off before AllowKeys, as the key list there has no "template"; BuildInstance
        // has a list of its own.
        if (j.contains("template")) return BuildInstance(j, ctx, parent);
        ctx.AllowKeys(j, {"name", "tag", "layer", "active", "transform", "components", "children"});

        // NewObject takes the name, so it is read ahead of the other keys. ApplyObjectKeys reads
        // the same key once more and sets the same name.
        std::string name = "GameObject";
        if (auto it = j.find("name"); it != j.end()) {
            auto atName = ctx.Enter("name");
            codec::ReadString(name, *it, ctx);
        }
        GameObject* go = NewObject(std::move(name), parent);
        ApplyObjectKeys(*go, j, ctx);
        if (auto it = j.find("components"); it != j.end()) {
            auto atComponents = ctx.Enter("components");
            ctx.ForEachElement(*it, [&](const json& component, size_t) { BuildComponent(*go, component, ctx); });
        }
        if (auto it = j.find("children"); it != j.end()) {
            auto atChildren = ctx.Enter("children");
            ctx.ForEachElement(*it, [&](const json& child, size_t) { BuildObject(child, ctx, go); });
        }
        return go;
    }

    // Resolution of paths within the file: scenes start at a root's name, templates and
    // serialised objects at the root itself ("." is the root).
    GameObject* FindFromRoots(std::string_view path) const {
        // A scene can have several roots, so "." names no single object here. A leading '/' marks
        // a path that SaveContext wrote for an object outside the subtree.
        if (path.empty() || path == "." || path.front() == '/') return nullptr;
        // "Canvas/Coins/Icon" splits into "Canvas" and "Coins/Icon"; for "Canvas" alone the rest
        // is empty and the root itself is the answer.
        std::string_view first = path.substr(0, path.find('/'));
        std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
        for (GameObject* root : m_out.m_impl->roots)
            if (root->name() == first) {
                if (rest.empty()) return root;
                // Roots may share a name, so a miss below one of them goes on to the next instead
                // of ending the search.
                if (GameObject* found = FindBelow(*root, rest)) return found;
            }
        return nullptr;
    }

    // Takes one name per turn and commits to the first child that has it, without going back: if
    // two siblings are called "Row" and only the second has an "Icon", "Row/Icon" finds nothing.
    // Only a path that is exactly "." means the root; within a longer path it is compared as a
    // child's name.
    static GameObject* FindBelow(GameObject& root, std::string_view path) {
        if (path == ".") return &root;
        if (path.empty() || path.front() == '/') return nullptr;
        GameObject* at = &root;
        while (!path.empty()) {
            size_t slash = path.find('/');
            std::string_view name = path.substr(0, slash);
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            GameObject* next = nullptr;
            for (Transform* child : at->transform().children())
                if (child->gameObject().name() == name) {
                    next = &child->gameObject();
                    break;
                }
            if (!next) return nullptr;
            at = next;
        }
        return at;
    }

private:
    // Ownership goes to the staging list before anything else can fail. As an object is appended
    // before its children are built, the list runs parents first, which is what lets DestroyAll
    // remove children first by popping from the back.
    GameObject* NewObject(std::string name, GameObject* parent) {
        std::unique_ptr<GameObject> owned = m_world.NewDetachedObject(std::move(name), m_scene);
        GameObject* go = owned.get();
        objects().push_back(std::move(owned));
        if (parent) go->transform().SetParent(&parent->transform(), false);
        else roots().push_back(go);
        return go;
    }

    // name, tag, layer, active and transform, shared by plain objects and template instances.
    void ApplyObjectKeys(GameObject& go, const json& j, LoadContext& ctx) {
        // Keys that are absent leave the object as it is, so an instance keeps what its template
        // set. The same goes for the parts of the transform: an instance giving only "position"
        // keeps the template's rotation and scale.
        if (auto it = j.find("name"); it != j.end()) {
            auto atName = ctx.Enter("name");
            std::string name;
            codec::ReadString(name, *it, ctx);
            go.SetName(std::move(name));
        }
        if (auto it = j.find("tag"); it != j.end()) {
            auto atTag = ctx.Enter("tag");
            std::string tag;
            codec::ReadString(tag, *it, ctx);
            go.SetTag(std::move(tag));
        }
        if (auto it = j.find("layer"); it != j.end()) {
            auto atLayer = ctx.Enter("layer");
            int64_t layer = 0;
            codec::ReadInt(layer, *it, ctx, 0, 31);
            go.SetLayer(static_cast<int>(layer));
        }
        if (auto it = j.find("transform"); it != j.end()) {
            auto atTransform = ctx.Enter("transform");
            codec::RequireObject(*it, ctx);
            ctx.AllowKeys(*it, {"position", "rotation", "scale"});
            Transform& t = go.transform();
            if (auto p = it->find("position"); p != it->end()) {
                auto atPosition = ctx.Enter("position");
                Vector3 v;
                FieldTraits<Vector3>::Read(v, *p, ctx);
                t.SetLocalPosition(v);
            }
            if (auto r = it->find("rotation"); r != it->end()) {
                auto atRotation = ctx.Enter("rotation");
                Quaternion q;
                codec::ReadQuaternion(q, *r, ctx);
                t.SetLocalRotation(q);
            }
            if (auto sc = it->find("scale"); sc != it->end()) {
                auto atScale = ctx.Enter("scale");
                Vector3 v;
                FieldTraits<Vector3>::Read(v, *sc, ctx);
                t.SetLocalScale(v);
            }
        }
        if (auto it = j.find("active"); it != j.end()) {
            auto atActive = ctx.Enter("active");
            bool active = true;
            codec::ReadBool(active, *it, ctx);
            go.SetActive(active);
        }
    }

    void BuildComponent(GameObject& go, const json& j, LoadContext& ctx) {
        codec::RequireObject(j, ctx);
        ctx.AllowKeys(j, {"type", "enabled", "fields"});
        auto t = j.find("type");
        // This code relies on Fail not returning: `t` is dereferenced right below, and the later
        // checks guard the values used after them in the same way.
        if (t == j.end()) ctx.Fail("a component needs \"type\"");
        std::string typeName;
        {
            // The inner scope takes "type" off the JSON path again, so errors in "enabled" and
            // "fields" are reported under the component and not under its type.
            auto atType = ctx.Enter("type");
            codec::ReadString(typeName, *t, ctx);
            const TypeInfo* type = Registry::Get().Find(typeName);
            if (!type) ctx.Fail("unknown component type '" + typeName + "'");
            if (type == TypeOf<Transform>()) ctx.Fail("the Transform is set through the object's \"transform\" key");
            if (!type->create) ctx.Fail("component type '" + typeName + "' cannot be created (abstract)");
        }
        Component* comp = go.AddComponent(typeName);
        if (!comp) {
            auto atType = ctx.Enter("type");
            ctx.Fail("component type '" + typeName + "' could not be added to '" + go.name() + "'");
        }
        if (auto e = j.find("enabled"); e != j.end()) {
            auto atEnabled = ctx.Enter("enabled");
            bool enabled = true;
            codec::ReadBool(enabled, *e, ctx);
            comp->SetEnabled(enabled);
        }
        if (auto f = j.find("fields"); f != j.end()) {
            auto atFields = ctx.Enter("fields");
            // The fields are looked up on the type the component itself reports, the same record
            // that serialisation starts from.
            ReadFields(*comp, *comp->Type(), *f, ctx);
        }
    }

    // Also used for template overrides, so fields that are not mentioned keep their present value.
    // nlohmann::json iterates an object's keys in alphabetical order, not as written, so no field
    // may count on being read before another. A field whose codec defers a reference is set only
    // when the context resolves its references.
    static void ReadFields(Component& comp, const TypeInfo& type, const json& fields, LoadContext& ctx) {
        codec::RequireObject(fields, ctx);
        ctx.currentComponent = type.name;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            auto atField = ctx.Enter(it.key());
            const FieldInfo* field = type.FindField(it.key());
            if (!field) ctx.Fail("unknown field '" + it.key() + "' on " + type.name);
            field->codec.read(field->address(comp), it.value(), ctx);
        }
        ctx.currentComponent.clear();
    }

    // { "template": path, name/tag/layer/active/transform overrides, "overrides": {...} }
    GameObject* BuildInstance(const json& j, LoadContext& ctx, GameObject* parent) {
        ctx.AllowKeys(j, {"template", "name", "tag", "layer", "active", "transform", "overrides"});
        std::string path;
        {
            auto atTemplate = ctx.Enter("template");
            codec::ReadString(path, j["template"], ctx);
            std::string error;
            if (detail::ResolveTemplatePath(m_world, path, error).empty()) ctx.Fail(error);
            // The stack holds the templates being built at this moment, so loops through other
            // templates are caught too: if a.json instances b.json and b.json instances a.json,
            // both are on the stack when a.json turns up again. The document a build starts from
            // is not on it, so a loop back to that one is noticed one round later.
            if (std::find(m_templateStack.begin(), m_templateStack.end(), path) != m_templateStack.end())
                ctx.Fail("template '" + path + "' instances itself");
        }
        // Taken from the outer context, since errors inside the template carry the template's own
        // file and JSON path.
        const std::string where = " (in the instance at " + ctx.file() + " " + ctx.jsonPath() + ")";
        GameObject* root = nullptr;
        m_templateStack.push_back(path);
        try {
            std::shared_ptr<const json> docRef = detail::LoadTemplateDocument(m_world, path);
            const json& doc = *docRef;
            // Captures `root` by reference because it is still null here and gets its value when
            // BuildObject returns, before any reference is resolved. The search starts at that
            // root, so a template's references reach only its own objects.
            LoadContext tctx(m_world, path, [&root](std::string_view p) { return root ? FindBelow(*root, p) : nullptr; });
            root = BuildObject(doc, tctx, parent);
            tctx.ResolveReferences();
        } catch (const LoadError& e) {
            // With nested templates the error passes through each enclosing instance. Only the
            // innermost adds its place; the others see the note in the message and rethrow it
            // unchanged.
            if (e.message().find(" (in the instance at ") != std::string::npos) throw;
            throw LoadError(e.file(), e.jsonPath(), e.message() + where);
        }
        m_templateStack.pop_back();

        // The enclosing file resolves its references after this, so its paths must use the name
        // given by the instance, not the one in the template.
        ApplyObjectKeys(*root, j, ctx);
        if (auto o = j.find("overrides"); o != j.end()) {
            auto atOverrides = ctx.Enter("overrides");
            codec::RequireObject(*o, ctx);
            for (auto target = o->begin(); target != o->end(); ++target) {
                auto atTarget = ctx.Enter(target.key());
                // The key is a path below the instance's root, with "." for the root itself; its
                // value maps component type names to the fields to set.
                GameObject* go = FindBelow(*root, target.key());
                if (!go) ctx.Fail("template '" + path + "' has no object at '" + target.key() + "'");
                codec::RequireObject(target.value(), ctx);
                for (auto comp = target->begin(); comp != target->end(); ++comp) {
                    auto atComponent = ctx.Enter(comp.key());
                    const TypeInfo* type = Registry::Get().Find(comp.key());
                    if (!type) ctx.Fail("unknown component type '" + comp.key() + "'");
                    Component* found = nullptr;
                    // The first component of the named type, or of one derived from it, is taken.
                    // If an object has two of the same type, the second cannot be overridden.
                    for (const auto& c : go->components())
                        if (c->Type() && c->Type()->IsA(*type)) {
                            found = c.get();
                            break;
                        }
                    if (!found) ctx.Fail("object '" + target.key() + "' of template '" + path + "' has no " + comp.key());
                    // Passing the component's own type lets a key that names a base type set
                    // fields of the derived one as well. The outer `ctx` is used, so a reference
                    // in an override is a path in the instancing file, not in the template.
                    ReadFields(*found, *found->Type(), comp.value(), ctx);
                }
            }
        }
        return root;
    }

    World& m_world;
    Scene& m_scene;
    StagedObjects m_out;
    std::vector<std::string> m_templateStack;
};

// Impl is complete only in this file, and the destructor and the moves need it complete to delete
// it.
StagedObjects::StagedObjects() : m_impl(std::make_unique<Impl>()) {}
StagedObjects::~StagedObjects() = default;
StagedObjects::StagedObjects(StagedObjects&&) noexcept = default;
StagedObjects& StagedObjects::operator=(StagedObjects&&) noexcept = default;

bool StagedObjects::empty() const { return !m_impl || m_impl->objects.empty(); }

// Works once: the staging area is emptied before the World takes the objects, so a second call
// returns null and the destructor has nothing left to destroy. The first root is fetched
// beforehand because `roots` is cleared; the pointer stays usable, as only the ownership moves and
// not the object.
GameObject* StagedObjects::Activate(Scene& scene, Transform* parent) {
    if (empty()) return nullptr;
    GameObject* first = m_impl->roots.empty() ? nullptr : m_impl->roots.front();
    std::vector<std::unique_ptr<GameObject>> objects = std::move(m_impl->objects);
    m_impl->objects.clear();
    m_impl->roots.clear();
    m_impl->world->AdoptObjects(scene, std::move(objects), parent);
    return first;
}

// Errors name `displayName` instead of the path on disk, and parse errors are turned into
// LoadError, so callers have one type to catch. An empty file is not a read error here; it reaches
// the parser as empty text.
json ReadJsonFile(const std::filesystem::path& file, const std::string& displayName) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(displayName, "", "cannot read the file");
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) throw LoadError(displayName, "", "cannot read the file");
    try {
        return ParseJsonInput(text.str(), kContentJsonLimits);
    } catch (const JsonInputError& e) {
        throw LoadError(displayName, e.pointer, e.what());
    }
}

namespace detail {

StagedObjects BuildSceneInto(World& world, Scene& scene, const json& doc, const std::string& file) {
    SceneBuilder b(world, scene);
    LoadContext ctx(world, file, [&b](std::string_view p) { return b.FindFromRoots(p); });
    ctx.AllowKeys(doc, {"objects"});
    auto objects = doc.find("objects");
    if (objects == doc.end()) ctx.Fail("a scene needs \"objects\"");
    {
        auto atObjects = ctx.Enter("objects");
        ctx.ForEachElement(*objects, [&](const json& object, size_t) { b.BuildObject(object, ctx, nullptr); });
    }
    // Resolved only after the last object is built, so a reference may point at something further
    // down the file.
    ctx.ResolveReferences();
    return std::move(b.out());
}

StagedObjects BuildObjectInto(World& world, Scene& scene, const json& doc, const std::string& file,
                              std::function<GameObject*(std::string_view)> external) {
    SceneBuilder b(world, scene);
    GameObject* root = nullptr;
    // The document's own subtree is asked first, then `external` if there is one. FindBelow
    // refuses a leading '/', so a path such as "/#0" from a cloning SaveContext always goes on to
    // `external`.
    LoadContext ctx(world, file, [&](std::string_view p) -> GameObject* {
        if (GameObject* go = root ? SceneBuilder::FindBelow(*root, p) : nullptr) return go;
        return external ? external(p) : nullptr;
    });
    root = b.BuildObject(doc, ctx, nullptr);
    ctx.ResolveReferences();
    return std::move(b.out());
}

GameObject* StagedRoot(const StagedObjects& staged) { return SceneBuilder::Root(staged); }
std::vector<GameObject*> StagedRoots(const StagedObjects& staged) { return SceneBuilder::Roots(staged); }

// Reports failure through an empty result and `error` instead of throwing, so that BuildInstance
// can fail at its own JSON path. The path as written must begin with the folder itself:
// "templates/coin.json" passes this test, "./templates/coin.json" does not.
std::filesystem::path ResolveTemplatePath(World& world, const std::string& path, std::string& error) {
    std::filesystem::path resolved = world.assets().Resolve(path);
    std::filesystem::path rel(path);
    if (resolved.empty() || rel.empty() || *rel.begin() != "templates") {
        error = "template '" + path + "' must be a path under templates/ inside the content folder";
        return {};
    }
    // With an error code the check does not throw; a file that cannot be examined counts as
    // missing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(resolved, ec)) {
        error = "template '" + path + "' does not exist";
        return {};
    }
    return resolved;
}

namespace {
// A type of its own, because asset loaders are registered and looked up by type.
struct TemplateDocument {
    json doc;
};
}  // namespace

std::shared_ptr<const json> LoadTemplateDocument(World& world, const std::string& path) {
    std::string error;
    std::filesystem::path file = ResolveTemplatePath(world, path, error);
    if (file.empty()) throw LoadError(path, "", error);
    Assets& assets = world.assets();
    if (!assets.HasLoader<TemplateDocument>())
        assets.RegisterLoader<TemplateDocument>([](const std::filesystem::path& f, std::string& why) -> std::shared_ptr<TemplateDocument> {
            try {
                return std::make_shared<TemplateDocument>(TemplateDocument{ReadJsonFile(f, f.string())});
            } catch (const LoadError& e) {
                why = e.message();
                return nullptr;
            }
        });
    std::shared_ptr<TemplateDocument> loaded = assets.Load<TemplateDocument>(path, &error);
    if (!loaded) {
        // The loader above passes on only the message text. Reading the file again throws the full
        // LoadError with its JSON path; should the second read succeed, the asset error below is
        // thrown instead.
        ReadJsonFile(file, path);  // names the template and the reason exactly
        throw LoadError(path, "", error);
    }
    // Points at the inner document but shares ownership of the whole TemplateDocument, so the JSON
    // stays alive while a caller, such as BuildInstance during its recursion, holds the result.
    return std::shared_ptr<const json>(loaded, &loaded->doc);
}

}  // namespace detail

// Public entry points without a destination scene stage into a scene of their own.
StagedObjects BuildScene(World& world, const json& doc, const std::string& file) {
    // Created before the build, so that if it throws, the builder's objects are gone before their
    // scene is. On success Own puts the scene beside the objects in the same Impl.
    std::unique_ptr<Scene> scene = SceneBuilder::NewStagingScene(world);
    StagedObjects staged = detail::BuildSceneInto(world, *scene, doc, file);
    SceneBuilder::Own(staged, std::move(scene));
    return staged;
}

StagedObjects BuildTemplate(World& world, const json& doc, const std::string& file) {
    std::unique_ptr<Scene> scene = SceneBuilder::NewStagingScene(world);
    StagedObjects staged = detail::BuildObjectInto(world, *scene, doc, file);
    SceneBuilder::Own(staged, std::move(scene));
    return staged;
}

// Serialisation -----------------------------------------------------------------------------
namespace {

// Writes every key BuildObject accepts for a plain object, defaults included. An instance comes
// out as ordinary objects, with no mention of its template. The same `s` goes down to the
// children, so paths are relative to the top object at each depth.
json SerializeWith(const GameObject& go, const SaveContext& s) {
    json o = json::object();
    o["name"] = go.name();
    o["tag"] = go.tag();
    o["layer"] = go.layer();
    o["active"] = go.activeSelf();
    const Transform& t = go.transform();
    Vector3 p = t.localPosition(), sc = t.localScale();
    Quaternion q = t.localRotation();
    // The quaternion form keeps the rotation exact through a round trip.
    o["transform"] = {{"position", {p.x, p.y, p.z}}, {"rotation", {q.x, q.y, q.z, q.w}}, {"scale", {sc.x, sc.y, sc.z}}};
    json comps = json::array();
    for (const auto& c : go.components()) {
        // The Transform has its own key, and BuildComponent rejects it as a component.
        if (c.get() == &go.transform() || !c->IsAlive()) continue;
        const TypeInfo* type = c->Type();
        if (!type || !type->create) continue;  // unregistered types cannot be rebuilt from a file
        json fields = json::object();
        // Goes from the derived type to its bases and keeps the first value for a name. That
        // matches FindField, so a shadowed base field cannot replace the one that reading would
        // set.
        for (const TypeInfo* at = type; at; at = at->base)
            for (const auto& f : at->fields)
                if (!fields.contains(f.name)) fields[f.name] = f.codec.write(f.address(*c), s);
        comps.push_back({{"type", type->name}, {"enabled", c->enabled()}, {"fields", std::move(fields)}});
    }
    o["components"] = std::move(comps);
    // Children that are no longer alive are left out, just like such components above.
    json children = json::array();
    for (const Transform* child : t.children())
        if (child->gameObject().IsAlive()) children.push_back(SerializeWith(child->gameObject(), s));
    o["children"] = std::move(children);
    return o;
}

}  // namespace

// Paths start at the object itself. Serialising "Canvas", a reference to it becomes ".", one to
// its child becomes "Coins", and one to an object elsewhere becomes "/Menu/Title", which FindBelow
// refuses when the JSON is read back.
json SerializeObject(const GameObject& object) { return SerializeWith(object, SaveContext(&object)); }

namespace detail {
// Fills `external` while writing: the first object met outside the subtree becomes "/#0", the next
// new one "/#1", and a repeated one reuses its index. The JSON therefore makes sense only together
// with this table, whose pointers do not keep the objects alive.
json CloneSupport::Serialize(const GameObject& object, std::vector<const GameObject*>& external) {
    SaveContext s(&object);
    s.m_external = &external;
    return SerializeWith(object, s);
}
}  // namespace detail

}  // namespace sky
