#include "platform/sdk/RemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sky::sdk {

const ConfigDefault* ConfigDefaults::Find(std::string_view key) const {
    // Linear search. The pointer leads into the vector, so it holds only until a later Set adds a
    // key.
    for (const auto& [k, v] : m_entries)
        if (k == key) return &v;
    return nullptr;
}

void ConfigDefaults::Put(std::string key, ConfigDefault v) {
    for (auto& [k, old] : m_entries)
        if (k == key) { old = std::move(v); return; }
    m_entries.emplace_back(std::move(key), std::move(v));
}

namespace {
std::string ShortestDouble(double d) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // in any locale. It adds no terminating zero, so r.ptr marks the end.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
}  // namespace

std::string DefaultText(const ConfigDefault& v) {
    struct V {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return ShortestDouble(d); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(V{}, v);
}

const char* ValueSourceName(ValueSource s) {
    switch (s) {
        case ValueSource::Static: return "static";
        case ValueSource::Default: return "default";
        case ValueSource::Remote: return "remote";
    }
    return "static";
}

std::optional<bool> ToBoolean(std::string_view text) {
    std::string t = Lower(text);
    for (const char* yes : {"1", "true", "t", "yes", "y", "on"})
        if (t == yes) return true;
    for (const char* no : {"0", "false", "f", "no", "n", "off", ""})
        if (t == no) return false;
    return std::nullopt;
}

std::optional<int64_t> ToLong(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars takes a minus sign but no plus, so a leading plus is skipped: "+12" gives 12.
    if (*b == '+') ++b;
    int64_t v = 0;
    auto r = std::from_chars(b, e, v);
    // The whole text must be used up, which refuses "12px"; a number outside 64 bits shows in
    // r.ec.
    if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
    return v;
}

std::optional<double> ToDouble(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string s(text);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Trailing text leaves end short of the string's end, and "1e999" overflows to infinity; both
    // are refused.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    // strtod also reads hexadecimal and "inf"/"nan"; the service takes decimal numbers only.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    return v;
}

}  // namespace sky::sdk
