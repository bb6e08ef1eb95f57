/*
 * Checks and converts JSON values while keeping the path of keys and indices that leads to the one
 * being read. Callers open a scope for each member they descend into; the scope removes its step
 * when it ends, so a failure at any depth can spell out where it happened. The checks throw
 * through one function, and the overloads taking a key and a default build on those that take a
 * bare value.
 */
#pragma once
// Strict reading of our JSON asset files: every error names the file and the JSON pointer of
// the bad value (LoadError), unknown keys are errors.
#include "platform/reflect/LoadContext.h"
#include "platform/core/JsonInput.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sky::detail {

class JsonReader {
public:
    explicit JsonReader(std::string file) : m_file(std::move(file)) {}
    const std::string& file() const { return m_file; }

    // Escapes each step as JSON Pointer requires: the path layers, 0, a/b becomes /layers/0/a~1b.
    // An empty path gives an empty string, which means the whole document.
    std::string pointer() const {
        std::string p;
        for (const auto& k : m_path) {
            p += '/';
            for (char ch : k) {
                if (ch == '~') p += "~0";
                else if (ch == '/') p += "~1";
                else p += ch;
            }
        }
        return p;
    }

    [[noreturn]] void Fail(const std::string& message) const { throw LoadError(m_file, pointer(), message); }

    // Pushes a path step for its lifetime. Keep it in a named local: an unnamed temporary would
    // drop the step before the value is read. Scopes must end in reverse order, as the destructor
    // removes whatever is last.
    class Scope {
    public:
        Scope(JsonReader& r, std::string key) : m_r(r) { m_r.m_path.push_back(std::move(key)); }
        ~Scope() { m_r.m_path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        JsonReader& m_r;
    };
    Scope Enter(std::string key) { return Scope(*this, std::move(key)); }
    Scope Enter(size_t index) { return Scope(*this, std::to_string(index)); }

    void RequireObject(const nlohmann::json& j) const {
        if (!j.is_object()) Fail("expected an object");
    }
    void RequireArray(const nlohmann::json& j) const {
        if (!j.is_array()) Fail("expected an array");
    }
    // Fails on a key outside `allowed`.
    void AllowKeys(const nlohmann::json& j, std::initializer_list<std::string_view> allowed) {
        RequireObject(j);
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok = false;
            for (auto a : allowed) ok = ok || a == it.key();
            if (!ok) {
                // Enters the offending key so that the pointer names it and not just its parent.
                auto s = Enter(it.key());
                Fail("unknown key '" + it.key() + "'");
            }
        }
    }
    float Number(const nlohmann::json& j) const {
        if (!j.is_number()) Fail("expected a number");
        float f = 0;
        if (!JsonToFloat(j, f)) Fail("expected a finite number within float's range");
        return f;
    }
    int Integer(const nlohmann::json& j) const {
        // A number written as 2.0 is a float to the parser and is refused.
        if (!j.is_number_integer()) Fail("expected an integer");
        auto v = j.get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) Fail("integer out of range");
        return static_cast<int>(v);
    }
    bool Bool(const nlohmann::json& j) const {
        if (!j.is_boolean()) Fail("expected true or false");
        return j.get<bool>();
    }
    std::string String(const nlohmann::json& j) const {
        if (!j.is_string()) Fail("expected a string");
        return j.get<std::string>();
    }
    // Optional members: the default when absent.
    float Number(const nlohmann::json& obj, const char* key, float def) {
        // Only a missing key yields the default; a present null or wrong type still fails.
        if (!obj.contains(key)) return def;
        auto s = Enter(key);
        return Number(obj[key]);
    }
    bool Bool(const nlohmann::json& obj, const char* key, bool def) {
        if (!obj.contains(key)) return def;
        auto s = Enter(key);
        return Bool(obj[key]);
    }
    std::string String(const nlohmann::json& obj, const char* key, std::string def) {
        if (!obj.contains(key)) return def;
        auto s = Enter(key);
        return String(obj[key]);
    }
    // Returns a reference into `obj`, which must outlive it. The key is not entered, so the caller
    // opens a scope before reading the value.
    const nlohmann::json& Required(const nlohmann::json& obj, const char* key) const {
        if (!obj.contains(key)) Fail(std::string("missing '") + key + "'");
        return obj[key];
    }

private:
    std::string m_file;
    std::vector<std::string> m_path;
};

}  // namespace sky::detail
