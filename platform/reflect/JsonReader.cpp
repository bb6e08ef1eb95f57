/*
 * Checks JSON values strictly and turns each mismatch into a LoadError that carries the file name
 * and the current path. The path is a stack of raw keys and indices which Enter pushes and its
 * Scope pops; it is joined into a pointer only when asked for, as Fail does. The keyed overloads
 * enter their key and then delegate to the plain ones, so nested errors name the member.
 */
#include "platform/reflect/JsonReader.h"

#include "platform/core/JsonInput.h"

#include <cstdint>

namespace sky {

namespace {

// RFC 6901 escaping of one reference token.
void AppendPointerToken(std::string& out, const std::string& key) {
    // Both characters have to be escaped or the pointer would be ambiguous: the key "a/b~c"
    // becomes "a~1b~0c".
    for (char ch : key) {
        if (ch == '~') out += "~0";
        else if (ch == '/') out += "~1";
        else out += ch;
    }
}

}  // namespace

std::string JsonReader::jsonPath() const {
    std::string path;
    for (const auto& token : m_path) {
        path += '/';
        AppendPointerToken(path, token);
    }
    return path;
}

void JsonReader::Fail(const std::string& message) const { throw LoadError(m_file, jsonPath(), message); }

void JsonReader::RequireObject(const nlohmann::json& j) const {
    if (!j.is_object()) Fail(std::string("expected an object, got ") + j.type_name());
}

void JsonReader::RequireArray(const nlohmann::json& j) const {
    if (!j.is_array()) Fail(std::string("expected an array, got ") + j.type_name());
}

void JsonReader::AllowKeys(const nlohmann::json& j, std::initializer_list<std::string_view> allowed) {
    RequireObject(j);
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (auto a : allowed) known = known || a == it.key();
        if (!known) {
            // Enters the offending key first, so the error points at it and not at the enclosing
            // object.
            auto unknown = Enter(it.key());
            Fail("unknown key '" + it.key() + "'");
        }
    }
}

float JsonReader::Number(const nlohmann::json& j) const {
    if (!j.is_number()) Fail("expected a number");
    float f = 0;
    if (!JsonToFloat(j, f)) Fail("expected a finite number within float's range");
    return f;
}

int JsonReader::Integer(const nlohmann::json& j) const {
    // Goes by how the number was written: 2.0 is a float in JSON terms and is refused.
    if (!j.is_number_integer()) Fail("expected an integer");
    // Read at 64 bits so that 2147483648, one past int's maximum, meets the range check instead of
    // being cut down.
    auto v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) Fail("integer out of range");
    return static_cast<int>(v);
}

bool JsonReader::Bool(const nlohmann::json& j) const {
    if (!j.is_boolean()) Fail("expected true or false");
    return j.get<bool>();
}

std::string JsonReader::String(const nlohmann::json& j) const {
    if (!j.is_string()) Fail("expected a string");
    return j.get<std::string>();
}

float JsonReader::Number(const nlohmann::json& obj, const char* key, float def) {
    // Only an absent key gives the default. A key that is present with null goes on to the type
    // check and fails.
    if (!obj.contains(key)) return def;
    // The scope needs a name: an unnamed temporary would pop the key before the value is read.
    auto member = Enter(key);
    return Number(obj[key]);
}

bool JsonReader::Bool(const nlohmann::json& obj, const char* key, bool def) {
    if (!obj.contains(key)) return def;
    auto member = Enter(key);
    return Bool(obj[key]);
}

std::string JsonReader::String(const nlohmann::json& obj, const char* key, std::string def) {
    if (!obj.contains(key)) return def;
    auto member = Enter(key);
    return String(obj[key]);
}

const nlohmann::json& JsonReader::Required(const nlohmann::json& obj, const char* key) const {
    // This check must come first, because operator[] on a const object requires the key to exist.
    // The key is not entered, so callers that read the result enter it themselves. The returned
    // reference points into obj and is valid only as long as obj is.
    if (!obj.contains(key)) Fail(std::string("missing '") + key + "'");
    return obj[key];
}

}  // namespace sky
