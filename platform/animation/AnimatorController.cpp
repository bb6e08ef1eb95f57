/*
 * Turns animator controller documents (JSON) into the objects an Animator plays, and registers the
 * asset loaders that do so on demand. A load goes through Guarded, which turns exceptions into an
 * error text, then into FromJson, where ControllerParser walks the document from parameters to
 * layers, states, motions and transitions. Names are resolved to indexes while parsing, so
 * parameters must be read before the layers that use them, and a layer's state names before its
 * transitions. State behaviours are built through a process-wide table of types that must be
 * filled before a controller naming them is parsed. An override controller loads its base first
 * and then maps clips of that base to replacements.
 */
#include "platform/animation/AnimatorController.h"

#include "platform/animation/AnimatorOverrideController.h"
#include "platform/core/World.h"
#include "platform/reflect/JsonReader.h"
#include "platform/reflect/SceneLoader.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace sky {

// Behaviour types ------------------------------------------------------------------------------

namespace {
// A function-local static is built on first use, so types can be registered even during static
// initialisation of other source files. std::less<> lets find take a string_view without building
// a std::string.
std::map<std::string, StateBehaviourType, std::less<>>& BehaviourTypes() {
    static std::map<std::string, StateBehaviourType, std::less<>> types;
    return types;
}
}  // namespace

// The first registration of a name wins and later ones are dropped, so registering the same type
// repeatedly is harmless and pointers handed out by FindStateBehaviourType keep their target.
void detail::AddStateBehaviourType(StateBehaviourType type) {
    auto& types = BehaviourTypes();
    if (types.count(type.name)) return;
    // The key needs its own copy, because the type, with its name inside, is moved into the map
    // entry.
    std::string name = type.name;
    types.emplace(std::move(name), std::move(type));
}

// Raises the error through the load context, so it surfaces as a failure of the behaviour being
// read; Behaviours below adds the controller's own path to a LoadError.
void detail::FailBehaviourFields(LoadContext& ctx, const std::string& type) {
    ctx.Fail("behaviour '" + type + "' has no fields");
}

// Returns null for an unknown name. The pointer aims into a std::map node, so it stays valid when
// more types are added.
const StateBehaviourType* FindStateBehaviourType(std::string_view name) {
    auto& types = BehaviourTypes();
    auto it = types.find(name);
    return it == types.end() ? nullptr : &it->second;
}

// Controller ----------------------------------------------------------------------------------

int AnimatorControllerLayer::FindState(std::string_view stateName) const {
    // Exact, case-sensitive search in file order. The position found is what transitions and
    // defaultState store, so reordering states after parsing would redirect them.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// The index returned is stored in conditions, blend trees and speed parameters, so the parameter
// list must keep its order once anything refers to it. Gives -1 when the name is absent.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Gives -1 when no layer has the name; the parser relies on that to detect duplicates before it
// appends a layer.
int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {
// Walks blend trees depth first and adds each clip once, compared by address rather than by path.
// A motion with neither clip nor tree adds nothing.
void CollectClips(const Motion& m, std::vector<const AnimationClip*>& out) {
    if (m.clip && std::find(out.begin(), out.end(), m.clip.get()) == out.end()) out.push_back(m.clip.get());
    if (m.tree)
        for (const auto& c : m.tree->children) CollectClips(c.motion, out);
}
}  // namespace

// The pointers do not own the clips; they are good only while this controller keeps its motions.
// The order is that of first appearance, by layer and then by state.
std::vector<const AnimationClip*> AnimatorController::animationClips() const {
    std::vector<const AnimationClip*> out;
    for (const auto& l : layers)
        for (const auto& s : l.states) CollectClips(s.motion, out);
    return out;
}

namespace {

// Uses the same words that the document's "type" key accepts, so an error message names a type as
// the author of the file wrote it.
const char* TypeName(AnimatorControllerParameterType t) {
    switch (t) {
        case AnimatorControllerParameterType::Float: return "float";
        case AnimatorControllerParameterType::Int: return "int";
        case AnimatorControllerParameterType::Bool: return "bool";
        case AnimatorControllerParameterType::Trigger: return "trigger";
    }
    // Reached only by a value outside the enum; it also gives every path a return value.
    return "?";
}

// Fills ctl in place while reading. The reader tracks the position in the document: each value
// returned by Enter keeps one path step open until its scope ends, which is why many reads sit in
// their own braces. Widening or dropping such a scope changes the path shown in errors. Code after
// a Fail relies on it not returning, for example when an index of -1 would otherwise be used. The
// reference members tie the parser to the duration of one FromJson call.
struct ControllerParser {
    World& world;
    JsonReader r;
    const AnimatorController::ClipLoader& loadClip;
    AnimatorController& ctl;

    // Resolves a parameter name to its index. Callers index ctl.parameters with the result
    // unchecked, which holds because an unknown name ends in Fail.
    int Parameter(const nlohmann::json& j) {
        std::string name = r.String(j);
        int i = ctl.FindParameter(name);
        if (i < 0) r.Fail("unknown parameter '" + name + "'");
        return i;
    }

    // Appends parameters one by one, so each duplicate check sees all the earlier ones. Names are
    // unique across types: a float and a bool cannot share one.
    void Parameters(const nlohmann::json& j) {
        r.ForEachElement(j, [&](const nlohmann::json& p, size_t) {
            r.AllowKeys(p, {"name", "type", "default"});
            AnimatorControllerParameter param;
            {
                auto atName = r.Enter("name");
                param.name = r.String(r.Required(p, "name"));
                if (param.name.empty()) r.Fail("a parameter needs a name");
                if (ctl.FindParameter(param.name) >= 0) r.Fail("duplicate parameter '" + param.name + "'");
            }
            {
                auto atType = r.Enter("type");
                std::string t = r.String(r.Required(p, "type"));
                if (t == "float") param.type = AnimatorControllerParameterType::Float;
                else if (t == "int") param.type = AnimatorControllerParameterType::Int;
                else if (t == "bool") param.type = AnimatorControllerParameterType::Bool;
                else if (t == "trigger") param.type = AnimatorControllerParameterType::Trigger;
                else r.Fail("unknown parameter type '" + t + "' (float, int, bool, trigger)");
            }
            if (p.contains("default")) {
                auto atDefault = r.Enter("default");
                // The type has been read by now, so it decides how the default is read; a bool
                // parameter needs a JSON bool, for instance. Without the key the struct's own
                // initial values stay.
                switch (param.type) {
                    case AnimatorControllerParameterType::Float: param.defaultFloat = r.Number(p["default"]); break;
                    case AnimatorControllerParameterType::Int: param.defaultInt = r.Integer(p["default"]); break;
                    case AnimatorControllerParameterType::Bool: param.defaultBool = r.Bool(p["default"]); break;
                    case AnimatorControllerParameterType::Trigger: r.Fail("a trigger has no default");
                }
            }
            ctl.parameters.push_back(std::move(param));
        });
    }

    // The loader reports failure by a null result plus a text; both are turned into a parse error
    // at the current position, so the clip returned is never null.
    std::shared_ptr<const AnimationClip> Clip(const nlohmann::json& j) {
        std::string path = r.String(j);
        std::string error;
        auto clip = loadClip(path, error);
        if (!clip) r.Fail("clip '" + path + "' could not be loaded: " + error);
        return clip;
    }

    // A plain string is a single clip, anything else is read as a blend tree. Children are motions
    // themselves, so trees nest through recursion to whatever depth the document has.
    Motion ReadMotion(const nlohmann::json& j) {
        Motion m;
        if (j.is_string()) {
            m.clip = Clip(j);
            return m;
        }
        r.AllowKeys(j, {"blend", "parameter", "parameters", "children"});
        auto tree = std::make_shared<BlendTree>();
        std::string kind;
        {
            auto atBlend = r.Enter("blend");
            kind = r.String(r.Required(j, "blend"));
        }
        if (kind == "1D") {
            tree->type = BlendTreeType::Simple1D;
            auto atParameter = r.Enter("parameter");
            tree->parameterX = Parameter(r.Required(j, "parameter"));
            // The index is valid here because Parameter has already refused unknown names. Ints
            // are refused too, not converted.
            if (ctl.parameters[tree->parameterX].type != AnimatorControllerParameterType::Float)
                r.Fail("a blend parameter must be a float");
        } else if (kind == "2D") {
            tree->type = BlendTreeType::FreeformCartesian2D;
            auto atParameters = r.Enter("parameters");
            const auto& ps = r.Required(j, "parameters");
            if (!ps.is_array() || ps.size() != 2) r.Fail("expected two parameter names [x, y]");
            // Entering the index as well makes an error point at the x or the y name: element 0
            // goes to parameterX, element 1 to parameterY.
            for (size_t i = 0; i < 2; ++i) {
                auto atParameter = r.Enter(i);
                int p = Parameter(ps[i]);
                if (ctl.parameters[p].type != AnimatorControllerParameterType::Float)
                    r.Fail("a blend parameter must be a float");
                (i == 0 ? tree->parameterX : tree->parameterY) = p;
            }
        } else {
            auto atBlend = r.Enter("blend");
            r.Fail("unknown blend type '" + kind + "' (1D, 2D)");
        }
        // Stays open until the function returns, so each child's index, and any nested tree below
        // it, is reported under "children".
        auto atChildren = r.Enter("children");
        const auto& children = r.Required(j, "children");
        r.RequireArray(children);
        if (children.empty()) r.Fail("a blend tree needs at least one child");
        for (size_t i = 0; i < children.size(); ++i) {
            auto atChild = r.Enter(i);
            const auto& c = children[i];
            r.AllowKeys(c, {"motion", "threshold", "position", "timeScale"});
            BlendTreeChild child;
            {
                auto atMotion = r.Enter("motion");
                child.motion = ReadMotion(r.Required(c, "motion"));
            }
            child.timeScale = r.Number(c, "timeScale", 1);
            // Written as a negated comparison so that NaN is refused along with 0 and negative
            // values.
            if (!(child.timeScale > 0)) {
                auto atTimeScale = r.Enter("timeScale");
                r.Fail("timeScale must be above 0");
            }
            // The kind of tree decides what places a child: one threshold on a line for 1D, a
            // point in the plane for 2D. The matching key is required, with no default.
            if (tree->type == BlendTreeType::Simple1D) {
                auto atThreshold = r.Enter("threshold");
                child.threshold = r.Number(r.Required(c, "threshold"));
            } else {
                auto atPosition = r.Enter("position");
                const auto& p = r.Required(c, "position");
                if (!p.is_array() || p.size() != 2) r.Fail("expected [x, y]");
                child.position = Vector2(r.Number(p[0]), r.Number(p[1]));
            }
            tree->children.push_back(std::move(child));
        }
        // Leaves 1D children in ascending threshold order whatever the file's order: thresholds 1,
        // 0, 0.5 become 0, 0.5, 1. The sort is stable, so children with equal thresholds keep
        // their file order. 2D children are not reordered.
        if (tree->type == BlendTreeType::Simple1D)
            std::stable_sort(tree->children.begin(), tree->children.end(),
                             [](const BlendTreeChild& a, const BlendTreeChild& b) { return a.threshold < b.threshold; });
        m.tree = std::move(tree);
        return m;
    }

    // Reads the parameter first, because its type decides which modes are legal, and the mode then
    // decides whether a threshold must or must not be present.
    void Condition(const nlohmann::json& j, AnimatorCondition& c) {
        r.AllowKeys(j, {"parameter", "mode", "threshold"});
        {
            auto atParameter = r.Enter("parameter");
            c.parameter = Parameter(r.Required(j, "parameter"));
        }
        auto type = ctl.parameters[c.parameter].type;
        std::string mode;
        {
            auto atMode = r.Enter("mode");
            mode = r.String(r.Required(j, "mode"));
        }
        using M = AnimatorConditionMode;
        using T = AnimatorControllerParameterType;
        if (mode == "if") c.mode = M::If;
        else if (mode == "ifNot") c.mode = M::IfNot;
        else if (mode == "greater") c.mode = M::Greater;
        else if (mode == "less") c.mode = M::Less;
        else if (mode == "equals") c.mode = M::Equals;
        else if (mode == "notEqual") c.mode = M::NotEqual;
        else {
            auto atMode = r.Enter("mode");
            r.Fail("unknown condition mode '" + mode + "' (if, ifNot, greater, less, equals, notEqual)");
        }
        bool flag = c.mode == M::If || c.mode == M::IfNot;
        // Bools take if and ifNot, triggers only if, floats only greater and less, ints all four
        // comparisons. So "equals" passes for an int but fails for a float, and "ifNot" on a
        // trigger fails.
        bool ok = (type == T::Bool && flag) || (type == T::Trigger && c.mode == M::If) ||
                  (type == T::Float && (c.mode == M::Greater || c.mode == M::Less)) ||
                  (type == T::Int && !flag);
        if (!ok) {
            auto atMode = r.Enter("mode");
            r.Fail("mode '" + mode + "' does not apply to the " + TypeName(type) + " parameter '" +
                   ctl.parameters[c.parameter].name + "'");
        }
        // A comparison without a threshold is an error rather than a comparison with 0. The number
        // is read the same way for int and float parameters.
        if (!flag) {
            auto atThreshold = r.Enter("threshold");
            c.threshold = r.Number(r.Required(j, "threshold"));
        } else if (j.contains("threshold")) {
            auto atThreshold = r.Enter("threshold");
            r.Fail("if and ifNot take no threshold");
        }
    }

    // Resolves the destination against stateNames, not layer.states, which is still being filled.
    // The index fits both because Layer appends states in the order of that list.
    void Transition(const nlohmann::json& j, const AnimatorControllerLayer& layer, bool anyState,
                    const std::vector<std::string>& stateNames, AnimatorStateTransition& t) {
        // Transitions from any state have no exit time keys, so hasExitTime stays false for them
        // and they need conditions. Only they may set canTransitionToSelf; for the others it stays
        // false.
        if (anyState)
            r.AllowKeys(j, {"to", "conditions", "duration", "fixedDuration", "offset", "canTransitionToSelf"});
        else
            r.AllowKeys(j, {"to", "conditions", "hasExitTime", "exitTime", "duration", "fixedDuration", "offset"});
        {
            auto atTo = r.Enter("to");
            std::string to = r.String(r.Required(j, "to"));
            auto it = std::find(stateNames.begin(), stateNames.end(), to);
            if (it == stateNames.end()) r.Fail("unknown state '" + to + "' in layer '" + layer.name + "'");
            t.destination = static_cast<int>(it - stateNames.begin());
        }
        if (j.contains("conditions")) {
            auto atConditions = r.Enter("conditions");
            r.RequireArray(j["conditions"]);
            for (size_t i = 0; i < j["conditions"].size(); ++i) {
                auto atCondition = r.Enter(i);
                AnimatorCondition c;
                Condition(j["conditions"][i], c);
                t.conditions.push_back(c);
            }
        }
        // These defaults apply to absent keys: no exit time, and a fixed duration of 0.25 with
        // offset 0. An exitTime alone does not switch hasExitTime on.
        t.hasExitTime = r.Bool(j, "hasExitTime", false);
        t.exitTime = r.Number(j, "exitTime", 1);
        t.duration = r.Number(j, "duration", 0.25f);
        t.fixedDuration = r.Bool(j, "fixedDuration", true);
        t.offset = r.Number(j, "offset", 0);
        t.canTransitionToSelf = r.Bool(j, "canTransitionToSelf", false);
        if (t.duration < 0) {
            auto atDuration = r.Enter("duration");
            r.Fail("duration must be 0 or more");
        }
        if (t.exitTime < 0) {
            auto atExitTime = r.Enter("exitTime");
            r.Fail("exitTime must be 0 or more");
        }
        // With the defaults above, {"to": "Run"} is refused, and so is {"to": "Run", "exitTime":
        // 0.9}, since hasExitTime is still false. Adding "hasExitTime": true or one condition
        // makes it valid.
        if (!t.hasExitTime && t.conditions.empty())
            r.Fail("a transition needs conditions or an exit time, or it would never fire");
    }

    // Looks up each type by name and lets its registered read function build the behaviour from
    // the "fields" object. Behaviours are kept in document order.
    void Behaviours(const nlohmann::json& j, AnimatorState& state) {
        r.RequireArray(j);
        for (size_t i = 0; i < j.size(); ++i) {
            auto atBehaviour = r.Enter(i);
            r.AllowKeys(j[i], {"type", "fields"});
            std::string type;
            {
                auto atType = r.Enter("type");
                type = r.String(r.Required(j[i], "type"));
            }
            const StateBehaviourType* bt = FindStateBehaviourType(type);
            if (!bt) {
                auto atType = r.Enter("type");
                r.Fail("unknown state behaviour '" + type + "'");
            }
            auto atFields = r.Enter("fields");
            // A controller is an asset outside any scene, so the lookup passed here finds no
            // GameObject. The context's file name includes the JSON path, which already contains
            // "fields" because atFields is open.
            LoadContext ctx(world, r.file() + " (" + r.jsonPath() + ")", [](std::string_view) -> GameObject* { return nullptr; });
            // A missing "fields" becomes an empty object, so the read function gets an object in
            // that case too.
            nlohmann::json fields = j[i].contains("fields") ? j[i]["fields"] : nlohmann::json::object();
            try {
                state.behaviours.push_back(bt->read(fields, ctx));
            } catch (const LoadError& e) {
                // Reports the failure again through this reader, so the message carries the
                // controller's position as well as the path inside the fields, when there is one.
                // Other exception types pass through unchanged.
                r.Fail("behaviour '" + type + "': " + (e.jsonPath().empty() ? "" : e.jsonPath() + ": ") + e.message());
            }
        }
    }

    // Works in passes: check the states array, collect the names, build the states with their
    // transitions, then read anyState and the default state. The last step searches layer.states,
    // so it must come after the states are appended.
    void Layer(const nlohmann::json& j, AnimatorControllerLayer& layer, size_t index) {
        r.AllowKeys(j, {"name", "weight", "defaultState", "states", "anyState"});
        // An unnamed layer is named after its position: index 0 gives "Base Layer", index 2 gives
        // "Layer 2".
        layer.name = r.String(j, "name", index == 0 ? "Base Layer" : "Layer " + std::to_string(index));
        // The first layer starts at full weight, while further layers start at 0 unless the
        // document gives them a weight.
        layer.defaultWeight = r.Number(j, "weight", index == 0 ? 1.0f : 0.0f);
        // The lambda limits the "states" path step to these checks, while the reference to the
        // array lives on. The explicit return type matters: without it the array would be copied
        // and returned by value.
        const auto& states = [&]() -> const nlohmann::json& {
            auto atStates = r.Enter("states");
            const auto& st = r.Required(j, "states");
            r.RequireArray(st);
            if (st.empty()) r.Fail("a layer needs at least one state");
            return st;
        }();
        // Names first: transitions may point at states further down.
        std::vector<std::string> names;
        for (size_t i = 0; i < states.size(); ++i) {
            auto atStates = r.Enter("states");
            auto atState = r.Enter(i);
            r.RequireObject(states[i]);
            auto atName = r.Enter("name");
            std::string n = r.String(r.Required(states[i], "name"));
            if (n.empty()) r.Fail("a state needs a name");
            // Names must be unique within the layer, since transitions and the default state refer
            // to states by name. Another layer may reuse them.
            if (std::find(names.begin(), names.end(), n) != names.end()) r.Fail("duplicate state '" + n + "'");
            names.push_back(n);
        }
        for (size_t i = 0; i < states.size(); ++i) {
            auto atStates = r.Enter("states");
            auto atState = r.Enter(i);
            const auto& sj = states[i];
            r.AllowKeys(sj, {"name", "tag", "speed", "speedParameter", "motion", "transitions", "behaviours"});
            AnimatorState st;
            st.name = names[i];
            st.tag = r.String(sj, "tag", "");
            st.speed = r.Number(sj, "speed", 1);
            // Without this key the state keeps the struct's initial speedParameter; 0 would be a
            // real index, so absence must not be written as 0.
            if (sj.contains("speedParameter")) {
                auto atSpeedParameter = r.Enter("speedParameter");
                st.speedParameter = Parameter(sj["speedParameter"]);
                if (ctl.parameters[st.speedParameter].type != AnimatorControllerParameterType::Float)
                    r.Fail("a speed parameter must be a float");
            }
            // A null motion counts as an absent one; the state then exists without a clip or tree.
            if (sj.contains("motion") && !sj["motion"].is_null()) {
                auto atMotion = r.Enter("motion");
                st.motion = ReadMotion(sj["motion"]);
            }
            if (sj.contains("transitions")) {
                auto atTransitions = r.Enter("transitions");
                r.RequireArray(sj["transitions"]);
                for (size_t k = 0; k < sj["transitions"].size(); ++k) {
                    auto atTransition = r.Enter(k);
                    AnimatorStateTransition t;
                    Transition(sj["transitions"][k], layer, false, names, t);
                    st.transitions.push_back(std::move(t));
                }
            }
            if (sj.contains("behaviours")) {
                auto atBehaviours = r.Enter("behaviours");
                Behaviours(sj["behaviours"], st);
            }
            // Appending once per entry of names keeps both lists in step; skipping a state here
            // would shift every destination index after it.
            layer.states.push_back(std::move(st));
        }
        if (j.contains("anyState")) {
            auto atAnyState = r.Enter("anyState");
            r.RequireArray(j["anyState"]);
            for (size_t k = 0; k < j["anyState"].size(); ++k) {
                auto atAnyStateTransition = r.Enter(k);
                AnimatorStateTransition t;
                Transition(j["anyState"][k], layer, true, names, t);
                layer.anyStateTransitions.push_back(std::move(t));
            }
        }
        {
            // Without the key the first state is the default. State names are never empty, so an
            // empty def means that the key is present and must be read, which also keeps the
            // lookup of j["defaultState"] from touching a missing key.
            std::string def = j.contains("defaultState") ? std::string() : names.front();
            if (def.empty()) {
                auto atDefaultState = r.Enter("defaultState");
                def = r.String(j["defaultState"]);
                if (layer.FindState(def) < 0) r.Fail("unknown state '" + def + "' in layer '" + layer.name + "'");
            }
            // Cannot be -1: the name either was found just above or is that of the first state.
            layer.defaultState = layer.FindState(def);
        }
    }

    // Parameters are optional but are read first, since the layers turn their names into indexes.
    // At least one layer is required.
    void Document(const nlohmann::json& doc) {
        r.AllowKeys(doc, {"parameters", "layers"});
        if (doc.contains("parameters")) {
            auto atParameters = r.Enter("parameters");
            Parameters(doc["parameters"]);
        }
        auto atLayers = r.Enter("layers");
        const auto& layers = r.Required(doc, "layers");
        r.RequireArray(layers);
        if (layers.empty()) r.Fail("a controller needs at least one layer");
        for (size_t i = 0; i < layers.size(); ++i) {
            auto atLayer = r.Enter(i);
            AnimatorControllerLayer layer;
            Layer(layers[i], layer, i);
            // Checked after parsing because the name may be a generated one: if the first layer is
            // called "Layer 1" and the second has no name, the second also becomes "Layer 1" and
            // is refused.
            if (ctl.FindLayer(layer.name) >= 0) r.Fail("duplicate layer '" + layer.name + "'");
            ctl.layers.push_back(std::move(layer));
        }
    }
};

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(World& world, const nlohmann::json& doc, const std::string& file,
                                                                 const ClipLoader& loadClip) {
    // The controller is local until parsing ends, so an exception discards it and callers never
    // receive a half-filled one.
    auto ctl = std::make_shared<AnimatorController>();
    ctl->path = file;
    ControllerParser p{world, JsonReader(file), loadClip, *ctl};
    p.Document(doc);
    return ctl;
}

// Override controller --------------------------------------------------------------------------

std::shared_ptr<AnimatorOverrideController> AnimatorOverrideController::FromJson(const nlohmann::json& doc,
                                                                                const std::string& file,
                                                                                const ControllerLoader& loadController,
                                                                                const AnimatorController::ClipLoader& loadClip) {
    JsonReader r(file);
    r.AllowKeys(doc, {"controller", "overrides"});
    auto ov = std::make_shared<AnimatorOverrideController>();
    ov->path = file;
    {
        auto atController = r.Enter("controller");
        std::string path = r.String(r.Required(doc, "controller"));
        std::string error;
        // The base must be loaded before the overrides are read, because each "original" is looked
        // up among its clips.
        ov->baseController = loadController(path, error);
        if (!ov->baseController) r.Fail("controller '" + path + "' could not be loaded: " + error);
    }
    // Plain pointers into the base controller's clips. They also serve as keys of the overrides
    // map, and baseController, held by the same object, keeps them alive.
    auto used = ov->baseController->animationClips();
    if (doc.contains("overrides")) {
        auto atOverrides = r.Enter("overrides");
        const auto& list = doc["overrides"];
        r.RequireArray(list);
        for (size_t i = 0; i < list.size(); ++i) {
            auto atOverride = r.Enter(i);
            r.AllowKeys(list[i], {"original", "clip"});
            const AnimationClip* original = nullptr;
            {
                auto atOriginal = r.Enter("original");
                std::string path = r.String(r.Required(list[i], "original"));
                // Compares paths by text after tidying, without touching the disk, so
                // "anim/../clips/run" matches "clips/run". A path relative to another folder or a
                // link to the same file does not match.
                auto norm = std::filesystem::path(path).lexically_normal();
                for (const AnimationClip* c : used)
                    if (std::filesystem::path(c->path).lexically_normal() == norm) original = c;
                if (!original) r.Fail("clip '" + path + "' is not used by controller '" + ov->baseController->path + "'");
                // The key is the clip, not the spelling of its path, so two spellings of one
                // original are caught as a double override.
                if (ov->overrides.count(original)) r.Fail("clip '" + path + "' is overridden twice");
            }
            auto atClip = r.Enter("clip");
            std::string path = r.String(r.Required(list[i], "clip"));
            std::string error;
            auto clip = loadClip(path, error);
            if (!clip) r.Fail("clip '" + path + "' could not be loaded: " + error);
            ov->overrides[original] = std::move(clip);
        }
    }
    return ov;
}

// Loaders --------------------------------------------------------------------------------------

namespace {
// Gives files under the asset root a relative name with forward slashes and all others their full
// path. With root /game/assets, /game/assets/a/run.json becomes a/run.json, while
// /game/other/run.json would start with ".." and is kept whole. An empty result means that no
// relative path exists.
std::string DisplayName(const Assets& assets, const std::filesystem::path& file) {
    auto rel = file.lexically_relative(assets.root());
    return rel.empty() || rel.string().rfind("..", 0) == 0 ? file.string() : rel.generic_string();
}

// Converts the exceptions thrown while parsing into the loaders' convention of a null result plus
// a text. It catches only std::exception and types derived from it, and leaves error untouched on
// success.
template <class T, class F> std::shared_ptr<T> Guarded(std::string& error, F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}
}  // namespace

// May be called repeatedly: the AnimationClip loader stands for the whole group, so all of them
// must be registered together here. The loaders keep plain pointers to the world and its assets,
// which therefore have to outlive them.
void EnsureAnimationAssets(World& world) {
    Assets& assets = world.assets();
    if (assets.HasLoader<AnimationClip>()) return;
    Assets* a = &assets;
    World* w = &world;
    // Copied into the loaders below, so clips named inside controllers go through Assets as well
    // instead of being read directly by the parser.
    AnimatorController::ClipLoader clipLoader = [a](const std::string& path, std::string& error) {
        return std::shared_ptr<const AnimationClip>(a->Load<AnimationClip>(path, &error));
    };
    assets.RegisterLoader<AnimationClip>([a](const std::filesystem::path& file, std::string& error) {
        return Guarded<AnimationClip>(error, [&] { return AnimationClip::Load(file, DisplayName(*a, file)); });
    });
    assets.RegisterLoader<AnimatorController>([a, w, clipLoader](const std::filesystem::path& file, std::string& error) {
        return Guarded<AnimatorController>(error, [&] {
            std::string name = DisplayName(*a, file);
            return AnimatorController::FromJson(*w, ReadJsonFile(file, name), name, clipLoader);
        });
    });
    // Asks for an AnimatorController, not either kind, so an override cannot have another override
    // as its base: that document's "controller" key is not among those ControllerParser allows.
    AnimatorOverrideController::ControllerLoader ctlLoader = [a](const std::string& path, std::string& error) {
        return std::shared_ptr<const AnimatorController>(a->Load<AnimatorController>(path, &error));
    };
    assets.RegisterLoader<AnimatorOverrideController>([a, ctlLoader, clipLoader](const std::filesystem::path& file, std::string& error) {
        return Guarded<AnimatorOverrideController>(error, [&] {
            std::string name = DisplayName(*a, file);
            return AnimatorOverrideController::FromJson(ReadJsonFile(file, name), name, ctlLoader, clipLoader);
        });
    });
    // Either kind, told apart by the document (an override names its base "controller"), and
    // shared with the typed cache so an override's base is the very controller an animator plays.
    assets.RegisterLoader<RuntimeAnimatorController>([a](const std::filesystem::path& file, std::string& error) {
        // The return type is spelled out because the two branches load different classes that meet
        // only in the base class.
        return Guarded<RuntimeAnimatorController>(error, [&]() -> std::shared_ptr<RuntimeAnimatorController> {
            std::string name = DisplayName(*a, file);
            // Read here only to choose the kind; the typed loader reads the file itself. A
            // document that is not an object goes to the plain controller loader, which then
            // reports the problem.
            auto doc = ReadJsonFile(file, name);
            std::shared_ptr<RuntimeAnimatorController> out;
            if (doc.is_object() && doc.contains("controller"))
                out = a->Load<AnimatorOverrideController>(name, &error);
            else
                out = a->Load<AnimatorController>(name, &error);
            // Hands the typed loader's message to Guarded, which puts it back into error and
            // returns null.
            if (!out) throw std::runtime_error(error);
            return out;
        });
    });
}

// Makes sure that the loaders exist before an animation asset reference is read; after the first
// call for a world it costs only the check in EnsureAnimationAssets.
void detail::PrepareAnimationAssetRead(LoadContext& c) { EnsureAnimationAssets(c.world()); }

}  // namespace sky
