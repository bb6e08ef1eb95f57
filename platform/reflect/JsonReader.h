#pragma once
// Strict reading of one JSON file: the file name and the JSON path (RFC 6901 pointer) of the
// value being read, so that every error names both (LoadError). Scene and template loading
// (LoadContext) and the asset loaders read through it.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

// A load failure, naming the file and the JSON path (RFC 6901 pointer, "/objects/2/name").
class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, std::string jsonPath, std::string message)
        : std::runtime_error(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + message),
          m_file(std::move(file)), m_jsonPath(std::move(jsonPath)), m_message(std::move(message)) {}
    const std::string& file() const { return m_file; }
    const std::string& jsonPath() const { return m_jsonPath; }
    const std::string& message() const { return m_message; }

private:
    std::string m_file, m_jsonPath, m_message;
};

class JsonReader {
public:
    explicit JsonReader(std::string file) : m_file(std::move(file)) {}

    const std::string& file() const { return m_file; }
    // The pointer of the value being read, "" at the document root.
    std::string jsonPath() const;

    // Enters a key or index of the JSON path for the lifetime of the scope.
    class Scope {
    public:
        Scope(JsonReader& r, std::string key) : m_r(r) { m_r.m_path.push_back(std::move(key)); }
        Scope(JsonReader& r, size_t index) : Scope(r, std::to_string(index)) {}
        ~Scope() { m_r.m_path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        JsonReader& m_r;
    };
    Scope Enter(std::string key) { return Scope(*this, std::move(key)); }
    Scope Enter(size_t index) { return Scope(*this, index); }

    // Throws LoadError at the current JSON path.
    [[noreturn]] void Fail(const std::string& message) const;

    // Calls visit(element, index) for each element of `array` with the element's index
    // entered, so a Fail inside names the element. Fails unless `array` is an array.
    template <class Visit>
    void ForEachElement(const nlohmann::json& array, Visit&& visit) {
        RequireArray(array);
        for (size_t i = 0; i < array.size(); ++i) {
            auto element = Enter(i);
            visit(array[i], i);
        }
    }

    void RequireObject(const nlohmann::json& j) const;
    void RequireArray(const nlohmann::json& j) const;
    // Fails at the first key outside `allowed`.
    void AllowKeys(const nlohmann::json& j, std::initializer_list<std::string_view> allowed);
    // A finite number within float's range.
    float Number(const nlohmann::json& j) const;
    // An integer within int's range.
    int Integer(const nlohmann::json& j) const;
    bool Bool(const nlohmann::json& j) const;
    std::string String(const nlohmann::json& j) const;
    // Optional members: the default when the key is absent.
    float Number(const nlohmann::json& obj, const char* key, float def);
    bool Bool(const nlohmann::json& obj, const char* key, bool def);
    std::string String(const nlohmann::json& obj, const char* key, std::string def);
    // The member, failing at the object when it is absent.
    const nlohmann::json& Required(const nlohmann::json& obj, const char* key) const;

private:
    std::string m_file;
    std::vector<std::string> m_path;
};

}  // namespace sky
