/*
 * Turns JSON values into typed fields, scene events and operation arguments, and writes events
 * back. The codec readers check the JSON type, report through LoadContext::Fail and count on that
 * call not returning, since the code after a check assumes it passed. References to objects cannot
 * be bound while reading, so they are handed to DeferReference as callbacks that return an error
 * text, empty on success. The detail functions use the same convention for arguments, coming
 * either from JSON or from an OpArg already in memory.
 */
#include "platform/reflect/FieldTraits.h"

#include "platform/core/JsonInput.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/reflect/detail/OpArgJson.h"
#include "platform/reflect/detail/Staging.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

namespace sky {

namespace {

std::string Got(const nlohmann::json& j) { return std::string("got ") + j.type_name(); }

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Accepts a whole number in any of the three forms the JSON library stores: unsigned, signed or
// floating. The unsigned form is tested first because is_number_integer is true for it as well.
// `out` is written only on success, otherwise `error` is.
bool IntegralNumber(const nlohmann::json& j, int64_t lo, int64_t hi, int64_t& out, std::string& error) {
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        // The first comparison must come before the cast, as a value above the int64 maximum would
        // turn negative and slip under hi.
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) || static_cast<int64_t>(u) > hi) {
            error = "integer " + JsonExcerpt(j) + " is out of range";
            return false;
        }
        out = static_cast<int64_t>(u);
        return true;
    }
    if (j.is_number_integer()) {
        auto i = j.get<int64_t>();
        if (i < lo || i > hi) {
            error = "integer " + JsonExcerpt(j) + " is out of range [" + std::to_string(lo) + ", " + std::to_string(hi) + "]";
            return false;
        }
        out = i;
        return true;
    }
    if (j.is_number_float()) {
        // Tools write 2.0 for 2; any fraction is a mistake worth reporting.
        double d = j.get<double>();
        // So 2.0 reads as 2 and 2.5 is refused; infinity is caught by the finite test, since
        // truncating it changes nothing.
        if (!std::isfinite(d) || std::trunc(d) != d) {
            error = "expected an integer, got " + JsonExcerpt(j);
            return false;
        }
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) {
            error = "integer " + JsonExcerpt(j) + " is out of range";
            return false;
        }
        out = static_cast<int64_t>(d);
        return true;
    }
    error = "expected an integer, " + Got(j);
    return false;
}

}  // namespace

namespace codec {

void RequireArray(const json& j, LoadContext& c) { c.RequireArray(j); }

void RequireObject(const json& j, LoadContext& c) { c.RequireObject(j); }

void ReadBool(bool& v, const json& j, LoadContext& c) {
    if (!j.is_boolean()) c.Fail("expected true or false, " + Got(j));
    v = j.get<bool>();
}

// Both limits are inclusive, and v keeps its old value when the number is refused.
void ReadInt(int64_t& v, const json& j, LoadContext& c, int64_t lo, int64_t hi) {
    std::string error;
    if (!IntegralNumber(j, lo, hi, v, error)) c.Fail(error);
}

void ReadDouble(double& v, const json& j, LoadContext& c) {
    if (!j.is_number()) c.Fail("expected a number, " + Got(j));
    v = j.get<double>();
    if (!std::isfinite(v)) c.Fail("the number " + JsonExcerpt(j) + " is not finite");
}

// Reads through a double so that the range can be checked before narrowing.
void ReadFloat(float& v, const json& j, LoadContext& c) {
    double d = 0;
    ReadDouble(d, j, c);
    // Converting a double outside float's range is undefined, and would give infinity here.
    if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        c.Fail("the number " + JsonExcerpt(j) + " is too large for a float (at most about 3.4e38)");
    v = static_cast<float>(d);
}

void ReadString(std::string& v, const json& j, LoadContext& c) {
    if (!j.is_string()) c.Fail("expected a string, " + Got(j));
    v = j.get<std::string>();
}

// Requires exactly n elements; `what` is the noun used in the error. Elements are stored as they
// are read, so a failure on a later one leaves the earlier ones written. The callers here pass a
// local array and assign their target only once the whole array has been read.
void ReadFloats(float* out, int n, const json& j, LoadContext& c, const char* what) {
    if (!j.is_array() || j.size() != static_cast<size_t>(n))
        c.Fail(std::string("expected a ") + what + " of " + std::to_string(n) + " numbers, got " + JsonExcerpt(j));
    for (int i = 0; i < n; ++i) {
        // Kept in a variable so the element's index stays entered in the context while ReadFloat
        // may fail.
        auto atElement = c.Enter(static_cast<size_t>(i));
        ReadFloat(out[i], j[i], c);
    }
}

// The array length chooses the form: three numbers are Euler degrees, four are a quaternion. A
// quaternion need not have unit length, as it is normalised here: [0, 0, 0, 2] gives the identity
// rotation.
void ReadQuaternion(Quaternion& q, const json& j, LoadContext& c) {
    if (j.is_array() && j.size() == 3) {
        float e[3];
        ReadFloats(e, 3, j, c, "rotation");
        q = Quat::Euler(Vector3(e[0], e[1], e[2]));
        return;
    }
    if (j.is_array() && j.size() == 4) {
        float x[4];
        ReadFloats(x, 4, j, c, "rotation");
        Quaternion r(x[3], x[0], x[1], x[2]);  // glm takes w first; files write x, y, z, w
        float len = glm::length(r);
        // Written as a negated comparison so that NaN fails too. The finite test catches
        // components so large that their squares overflow, for which the division would give no
        // usable rotation.
        if (!(len > 1e-6f) || !std::isfinite(len)) c.Fail("a rotation quaternion must not be zero");
        q = r / len;
        return;
    }
    c.Fail("expected a rotation as Euler degrees [x, y, z] or a quaternion [x, y, z, w], got " + JsonExcerpt(j));
}

// Takes three or four numbers, or a hex string; alpha is 1 when it is left out. Array components
// are stored as written, with no limit to 0..1, while hex pairs fall within that range.
void ReadColor(Color& v, const json& j, LoadContext& c) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float f[4] = {0, 0, 0, 1};
        ReadFloats(f, static_cast<int>(j.size()), j, c, "colour");
        v = Color(f[0], f[1], f[2], f[3]);
        return;
    }
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float f[4] = {0, 0, 0, 1};
            bool ok = true;
            // Each step reads the two digits after position i into channel i / 2. For "#FF8000" i
            // runs over 0, 2, 4 and gives 255/255 = 1, 128/255 ≈ 0.502 and 0; nine characters add
            // a step for alpha. A bad digit only clears ok, so the string ends at the general
            // error below.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) ok = false;
                else f[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                v = Color(f[0], f[1], f[2], f[3]);
                return;
            }
        }
    }
    c.Fail("expected a colour [r, g, b], [r, g, b, a], \"#RRGGBB\" or \"#RRGGBBAA\", got " + JsonExcerpt(j));
}

// Returns the index of the value in `names`, so the order of the names must match the enum's
// numbering. Strings are compared exactly, including case. A number is accepted as the index
// itself: with three names 2 passes and 3 is refused.
int ReadEnum(const json& j, LoadContext& c, const char* const* names, size_t count) {
    std::string list;
    // Built up front because each of the error messages lists the permitted names.
    for (size_t i = 0; i < count; ++i) list += (i ? ", " : "") + std::string(names[i]);
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        for (size_t i = 0; i < count; ++i)
            if (s == names[i]) return static_cast<int>(i);
        c.Fail("unknown value '" + s + "' (one of: " + list + ")");
    }
    if (j.is_number()) {
        int64_t i = 0;
        std::string error;
        if (!IntegralNumber(j, 0, static_cast<int64_t>(count) - 1, i, error)) c.Fail(error + " (one of: " + list + ")");
        return static_cast<int>(i);
    }
    c.Fail("expected one of " + list + ", " + Got(j));
}

// Null means no template and clears the path. Otherwise the path is resolved only to prove that it
// can be; the text stored is the one written in the JSON, not the resolved result.
void ReadTemplate(Template& t, const json& j, LoadContext& c) {
    if (j.is_null()) {
        t.path.clear();
        return;
    }
    if (!j.is_string()) c.Fail("expected a template path, " + Got(j));
    const std::string path = j.get<std::string>();
    std::string error;
    if (detail::ResolveTemplatePath(c.world(), path, error).empty()) c.Fail(error);
    t.path = path;
}

std::shared_ptr<void> ReadAsset(const json& j, LoadContext& c, std::string& path,
                                std::function<std::shared_ptr<void>(std::string_view, std::string&)> load) {
    if (!j.is_string()) c.Fail("expected an asset path, " + Got(j));
    std::string p = j.get<std::string>();
    std::string error;
    // The loader reports failure by returning null, with or without a reason. `path` is updated
    // only after a successful load, so the caller's old path survives a failure.
    std::shared_ptr<void> asset = load(p, error);
    if (!asset) c.Fail("asset '" + p + "': " + (error.empty() ? "could not be loaded" : error));
    path = std::move(p);
    return asset;
}

// Accepts either a plain object path or {"path", "component"}, the second adding the demand that
// the object carries that component. The binding itself happens later, when `bind` is called with
// the resolved object.
void ReadReference(const json& j, LoadContext& c, std::function<std::string(GameObject&)> bind) {
    std::string path;
    std::string component;
    if (j.is_string()) {
        path = j.get<std::string>();
    } else if (j.is_object()) {
        c.AllowKeys(j, {"path", "component"});
        auto p = j.find("path");
        if (p == j.end()) c.Fail("a reference object needs \"path\"");
        {
            auto atPath = c.Enter("path");
            if (!p->is_string()) c.Fail("expected an object path, " + Got(*p));
        }
        path = p->get<std::string>();
        if (auto k = j.find("component"); k != j.end()) {
            auto atComponent = c.Enter("component");
            if (!k->is_string()) c.Fail("expected a component type name, " + Got(*k));
            component = k->get<std::string>();
            // An unknown type name can be reported at once, whereas whether the object has such a
            // component is known only when the path resolves.
            if (!Registry::Get().Find(component)) c.Fail("unknown component type '" + component + "'");
        }
    } else {
        c.Fail("expected an object path or null, " + Got(j));
    }
    if (path.empty()) c.Fail("an object path must not be empty");
    if (component.empty()) {
        c.DeferReference(std::move(path), std::move(bind));
        return;
    }
    // The callback runs after this function has returned, so it owns its copies of `bind` and the
    // component name. The component check comes before `bind`, which therefore never sees an
    // object lacking it.
    c.DeferReference(std::move(path), [bind = std::move(bind), component](GameObject& go) -> std::string {
        if (!go.GetComponent(component)) return "object '" + go.name() + "' has no component '" + component + "'";
        return bind(go);
    });
}

void ReadSceneEvent(SceneEvent& e, const json& j, LoadContext& c) {
    RequireArray(j, c);
    // Listeners are added in file order as their targets resolve; a re-read (a template field
    // overridden by a scene) replaces the whole list.
    e = SceneEvent();
    // The deferred callbacks below keep this raw pointer, so the event must stay alive at the same
    // address until the references have been resolved.
    SceneEvent* event = &e;
    Registry& registry = Registry::Get();

    c.ForEachElement(j, [&](const json& l, size_t) {
        RequireObject(l, c);
        c.AllowKeys(l, {"target", "component", "op", "arg"});

        struct Pending {
            std::string component;
            std::string op;
            json arg;              // as written; null when absent
            bool argIsRef = false;
            Ref<Object> argObject;
            std::string argPath;
        };
        // Shared ownership, because the argument callback and the target callback both outlive
        // this loop step: the first stores the object it was given and the second reads it.
        auto pending = std::make_shared<Pending>();

        auto t = l.find("target");
        if (t == l.end()) c.Fail("a listener needs \"target\"");
        auto o = l.find("op");
        if (o == l.end()) c.Fail("a listener needs \"op\"");
        {
            auto atOp = c.Enter("op");
            if (!o->is_string() || o->get_ref<const std::string&>().empty()) c.Fail("expected an operation name, " + Got(*o));
        }
        pending->op = o->get<std::string>();

        // Stays null when no component is named. The operation then becomes known only from the
        // target object, and the checks that need it wait for the target callback.
        const OperationInfo* op = nullptr;
        if (auto k = l.find("component"); k != l.end()) {
            const TypeInfo* type = nullptr;
            {
                auto atComponent = c.Enter("component");
                if (!k->is_string()) c.Fail("expected a component type name, " + Got(*k));
                pending->component = k->get<std::string>();
                type = registry.Find(pending->component);
                if (!type) c.Fail("unknown component type '" + pending->component + "'");
            }
            op = type->FindOperation(pending->op);
            if (!op) {
                auto atOp = c.Enter("op");
                c.Fail("unknown operation '" + pending->op + "' on " + pending->component);
            }
        }

        if (auto a = l.find("arg"); a != l.end()) {
            pending->arg = *a;
            // An object is the only argument form that needs resolving, so it is told apart by its
            // JSON type before the operation is known. Other values are kept as written in
            // pending->arg.
            if (a->is_object()) {
                auto atArg = c.Enter("arg");
                c.AllowKeys(*a, {"ref"});
                auto r = a->find("ref");
                if (r == a->end() || !r->is_string() || r->get_ref<const std::string&>().empty())
                    c.Fail("an object argument is {\"ref\": \"<object path>\"}");
                pending->argIsRef = true;
                pending->argPath = r->get<std::string>();
                // Without a named component op is null here, so the same test is made again once
                // the target has resolved.
                if (op && op->arg != ArgKind::Object)
                    c.Fail("operation '" + pending->op + "' takes " + detail::ArgKindName(op->arg) + ", not an object");
                // Deferred before the target so it is resolved by the time the listener is made.
                auto atRef = c.Enter("ref");
                c.DeferReference(pending->argPath, [pending](GameObject& go) -> std::string {
                    pending->argObject.Reset(&go);
                    return {};
                });
            } else if (op) {
                auto atArg = c.Enter("arg");
                // The converted value is thrown away; this early conversion only reports a
                // mismatch while the context still stands at the argument. The target callback
                // converts again for the listener.
                OpArg tmp;
                std::string error = detail::ArgFromJson(op->arg, *a, tmp);
                if (!error.empty()) c.Fail("operation '" + pending->op + "': " + error);
            }
        }

        std::string targetPath;
        {
            auto atTarget = c.Enter("target");
            if (!t->is_string() || t->get_ref<const std::string&>().empty()) c.Fail("expected an object path, " + Got(*t));
            targetPath = t->get<std::string>();
            // Completes the listener once the target exists: finds the operation, checks the
            // argument against it and adds the result to the event. Each returned text is an
            // error, and the listener is then not added.
            c.DeferReference(targetPath, [event, pending](GameObject& go) -> std::string {
                const OperationInfo* found = nullptr;
                std::string component = pending->component;
                if (component.empty()) {
                    // Without a named component the operation must pick exactly one.
                    int count = 0;
                    for (const auto& comp : go.components()) {
                        const TypeInfo* type = comp->Type();
                        if (!type || !comp->IsAlive()) continue;
                        // Later matches overwrite earlier ones, which does no harm because the
                        // pair is used only when count ends at exactly 1.
                        if (const OperationInfo* candidate = type->FindOperation(pending->op)) {
                            ++count;
                            found = candidate;
                            component = type->name;
                        }
                    }
                    if (count == 0) return "object '" + go.name() + "' has no component with operation '" + pending->op + "'";
                    if (count > 1)
                        return "object '" + go.name() + "' has " + std::to_string(count) + " components with operation '" +
                               pending->op + "'; name one with \"component\"";
                } else {
                    if (!go.GetComponent(component)) return "object '" + go.name() + "' has no component '" + component + "'";
                    // Neither lookup can come back empty while the registry is unchanged: the type
                    // and its operation were both found under these names when the listener was
                    // read.
                    found = Registry::Get().Find(component)->FindOperation(pending->op);
                }

                PersistentListener listener;
                // The listener refers to the object and names the component type, rather than
                // pointing at the component itself.
                listener.target.Reset(&go);
                listener.component = component;
                listener.operation = pending->op;
                if (pending->argIsRef) {
                    if (found->arg != ArgKind::Object)
                        return "operation '" + pending->op + "' takes " + detail::ArgKindName(found->arg) + ", not an object";
                    GameObject* argGo = dynamic_cast<GameObject*>(pending->argObject.Get());
                    const TypeInfo* wanted = Registry::Get().Find(found->argType);
                    // The component is demanded only when argType names a registered type; for
                    // other names any object is accepted at this point.
                    if (argGo && wanted && !argGo->GetComponent(found->argType))
                        return "operation '" + pending->op + "' takes a " + found->argType + " and object '" + argGo->name() +
                               "' has none";
                    listener.argument = pending->argObject;
                } else {
                    // When "arg" was absent pending->arg is null, and the conversion supplies the
                    // default of the operation's kind, such as 0 for an int.
                    std::string error = detail::ArgFromJson(found->arg, pending->arg, listener.argument);
                    if (!error.empty()) return "operation '" + pending->op + "': " + error;
                }
                event->AddPersistentListener(std::move(listener));
                return {};
            });
        }
    });
}

// Produces the array form that ReadSceneEvent accepts, in listener order, with objects written as
// the paths SaveContext gives them.
json WriteSceneEvent(const SceneEvent& e, const SaveContext& s) {
    json out = json::array();
    for (const auto& l : e.persistentListeners()) {
        Object* target = l.target.Get();
        if (!target) continue;  // its object was destroyed; nothing left to wire
        json entry = json::object();
        entry["target"] = s.PathOf(target);
        std::string component = l.component;
        // A listener may target a component directly without naming its type; the name is then
        // taken from the component, so the entry still says which one is meant.
        if (component.empty())
            if (auto* c = dynamic_cast<Component*>(target); c && c->Type()) component = c->Type()->name;
        if (!component.empty()) entry["component"] = component;
        entry["op"] = l.operation;
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // No argument writes no "arg" key, and neither does a reference whose object is
                // gone. On reading, a missing key gives the kind's default, which for an object is
                // an empty reference.
                if constexpr (std::is_same_v<V, std::monostate>) {
                } else if constexpr (std::is_same_v<V, Ref<Object>>) {
                    if (Object* o = v.Get()) entry["arg"] = json{{"ref", s.PathOf(o)}};
                } else {
                    entry["arg"] = v;
                }
            },
            l.argument);
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace codec

namespace detail {

void FailUnknownRecordField(LoadContext& c, const std::string& key) { c.Fail("unknown field '" + key + "'"); }

void BadOpArg(const char* expected) { throw std::invalid_argument(std::string("the argument must be ") + expected); }

// Gives null both for an empty reference and for no argument. With any other kind BadOpArg throws,
// which is why no return follows it.
Object* OpArgObject(const OpArg& a) {
    if (auto* r = std::get_if<Ref<Object>>(&a)) return r->Get();
    if (std::holds_alternative<std::monostate>(a)) return nullptr;
    BadOpArg("an object");
}

// The texts are worded to follow "takes " in error messages. The return after the switch covers a
// value outside the enum.
const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Bool: return "a bool";
        case ArgKind::Int: return "an int";
        case ArgKind::Float: return "a float";
        case ArgKind::String: return "a string";
        case ArgKind::Object: return "an object";
    }
    return "?";
}

// Converts a JSON value to the kind an operation declares, returning an empty string on success
// and an error otherwise. Null counts as absent and gives the kind's default: false, 0, an empty
// string or an empty reference. `out` changes only on success.
std::string ArgFromJson(ArgKind kind, const nlohmann::json& value, OpArg& out) {
    const bool absent = value.is_null();
    switch (kind) {
        case ArgKind::None:
            if (!absent) return "takes no argument";
            out = std::monostate{};
            return {};
        case ArgKind::Bool:
            if (absent) { out = false; return {}; }
            if (!value.is_boolean()) return std::string("expected a bool argument, ") + Got(value);
            out = value.get<bool>();
            return {};
        case ArgKind::Int: {
            if (absent) { out = 0; return {}; }
            int64_t i = 0;
            std::string error;
            // Limits the value to what an int holds before the cast, so 3000000000 is refused
            // rather than wrapped.
            if (!IntegralNumber(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), i, error))
                return error;
            out = static_cast<int>(i);
            return {};
        }
        case ArgKind::Float:
            if (absent) { out = 0.0f; return {}; }
        {
            if (!value.is_number()) return std::string("expected a number argument, ") + Got(value);
            float f = 0;
            if (!JsonToFloat(value, f)) return "the number " + JsonExcerpt(value) + " does not fit a float";
            out = f;
            return {};
        }
        case ArgKind::String:
            if (absent) { out = std::string(); return {}; }
            if (!value.is_string()) return std::string("expected a string argument, ") + Got(value);
            out = value.get<std::string>();
            return {};
        case ArgKind::Object:
            if (absent) { out = Ref<Object>(); return {}; }
            // A path cannot be turned into an object here, since that takes deferred resolving;
            // ReadSceneEvent handles {"ref"} itself and calls this only for other values.
            return "expected an object argument {\"ref\": path}, " + Got(value);
    }
    return "unknown argument kind";
}

// The counterpart of ArgFromJson for values already in memory, and stricter about absence: a
// missing bool, number or string is an error, and only the None and Object kinds accept no
// argument.
std::string ConvertArg(ArgKind kind, const OpArg& in, OpArg& out) {
    const bool absent = std::holds_alternative<std::monostate>(in);
    switch (kind) {
        case ArgKind::None:
            if (!absent) return "takes no argument";
            out = std::monostate{};
            return {};
        case ArgKind::Bool:
            if (auto* b = std::get_if<bool>(&in)) { out = *b; return {}; }
            return "expected a bool argument";
        case ArgKind::Int:
            if (auto* i = std::get_if<int>(&in)) { out = *i; return {}; }
            // A float passes only when it is whole, so 3.0 becomes 3 and 3.5 is refused. NaN fails
            // the equality and infinity the size limit, which lies just below the largest int,
            // 2147483647, and keeps the cast defined.
            if (auto* f = std::get_if<float>(&in); f && std::trunc(*f) == *f && std::abs(*f) < 2.1e9f) {
                out = static_cast<int>(*f);
                return {};
            }
            return "expected an int argument";
        case ArgKind::Float:
            if (auto* f = std::get_if<float>(&in)) { out = *f; return {}; }
            // Large ints are rounded to the nearest float: above 2^24 not every int has one, so
            // 16777217 arrives as 16777216.
            if (auto* i = std::get_if<int>(&in)) { out = static_cast<float>(*i); return {}; }
            return "expected a number argument";
        case ArgKind::String:
            if (auto* s = std::get_if<std::string>(&in)) { out = *s; return {}; }
            return "expected a string argument";
        case ArgKind::Object:
            if (auto* r = std::get_if<Ref<Object>>(&in)) { out = *r; return {}; }
            if (absent) { out = Ref<Object>(); return {}; }
            return "expected an object argument";
    }
    return "unknown argument kind";
}

}  // namespace detail

}  // namespace sky
