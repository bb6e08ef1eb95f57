#pragma once
// How the library writes values into its log lines: booleans as "True"/"False", numbers in
// their shortest exact form ("7", "0.5", "40.25").
#include <charconv>
#include <string>

namespace vantora::detail {

inline const char* BoolText(bool b) { return b ? "True" : "False"; }

inline std::string NumberText(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// A float in its shortest exact form as a float ("0.002", not its double widening).
inline std::string NumberText(float f) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

inline std::string Trim(const std::string& s) {
    const char* ws = " \t\n\r\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

}  // namespace vantora::detail
