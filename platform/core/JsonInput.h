#pragma once
// Parsing JSON that comes from outside the program: content files, templates, remote values,
// console lines. Every such text gets a size and a nesting limit before it becomes a value, so
// no later walk over the value (copying, printing, building objects from it) can run out of
// stack, and an error names where in the text the limit was crossed.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sky {

struct JsonLimits {
    // Largest text accepted, in bytes.
    size_t maxBytes = 32u << 20;
    // Deepest nesting of arrays and objects accepted; the top-level value is depth 1.
    int maxDepth = 128;
};

// Limits for content files and templates (the shipped ones nest fewer than 20 levels).
inline constexpr JsonLimits kContentJsonLimits{32u << 20, 128};
// Limits for remote-configuration values (the published file and the fetch cache).
inline constexpr JsonLimits kRemoteJsonLimits{4u << 20, 64};
// Limits for one control-console request line.
inline constexpr JsonLimits kRequestJsonLimits{8u << 20, 64};

// A text that is not JSON or crosses a limit. `pointer` is the JSON pointer of the value where
// it happened ("" for the document or a syntax error), `what()` the reason without it.
class JsonInputError : public std::runtime_error {
public:
    JsonInputError(std::string pointer, const std::string& reason) : std::runtime_error(reason), pointer(std::move(pointer)) {}
    std::string pointer;
};

// Parses `text`; throws JsonInputError. Never recurses on the nesting of the text.
nlohmann::json ParseJsonInput(std::string_view text, const JsonLimits& limits = {});

// The number `j` as a float when it is one that fits: finite and within float's range (a
// plain cast of a larger double is undefined behaviour). False for anything else.
bool JsonToFloat(const nlohmann::json& j, float& out);

// At most about `maxChars` characters of `value` as JSON, for error messages: long or deeply
// nested values end in "...". Bounded in time and stack by maxChars, whatever the value.
std::string JsonExcerpt(const nlohmann::json& value, size_t maxChars = 48);

}  // namespace sky
