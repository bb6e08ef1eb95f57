/*
 * Turns untrusted JSON text into a value in two passes, and gives helpers for reading numbers and
 * quoting values in errors. The first pass builds nothing and only tracks the open containers, so
 * excessive nesting is refused with its position before the second pass creates the value. Library
 * errors are shortened and rethrown as the one error type callers handle.
 */
#include "platform/core/JsonInput.h"

#include <cmath>
#include <limits>
#include <vector>

namespace sky {

using nlohmann::json;

namespace {

// A JSON pointer token: '~' and '/' escaped as the pointer syntax asks.
void AppendToken(std::string& out, std::string_view token) {
    out += '/';
    // Going character by character keeps an escape from being escaped again: "a/b~c" becomes
    // "/a~1b~0c".
    for (char ch : token) {
        if (ch == '~') out += "~0";
        else if (ch == '/') out += "~1";
        else out += ch;
    }
}

// Walks the text once without building anything and stops at the first value nested too deep,
// remembering where it is. nlohmann's parser keeps its own nesting on the heap, so this pass
// is safe at any depth.
class DepthCheck : public nlohmann::json_sax<json> {
public:
    explicit DepthCheck(int maxDepth) : m_maxDepth(maxDepth) {}

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& k) override {
        // Stays until the next key of the same object, so a container opened as this member's
        // value is reported under this name.
        m_frames.back().key = k;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // tooDeep stays false here, which is how ParseJsonInput tells a syntax error from a
        // crossed depth limit.
        m_syntax = e.what();
        return false;
    }

    bool tooDeep = false;
    std::string pointer;
    const std::string& syntax() const { return m_syntax; }

private:
    struct Frame {
        bool array;
        size_t index = 0;
        std::string key;
    };
    bool Value() {
        // Counts finished elements, so index is also the position of the element about to start.
        // In [1,2,[ the inner array opens with index 2 and its token is "/2".
        if (!m_frames.empty() && m_frames.back().array) ++m_frames.back().index;
        return true;
    }
    bool Open(bool array) {
        // The frames are the containers already open, so the test comes before the push. With a
        // limit of 2, the third bracket of [[[ finds two frames, records "/0/0" and stops the
        // parse by returning false.
        if (static_cast<int>(m_frames.size()) >= m_maxDepth) {
            tooDeep = true;
            for (const Frame& f : m_frames) AppendToken(pointer, f.array ? std::to_string(f.index) : f.key);
            return false;
        }
        m_frames.push_back(Frame{array});
        return true;
    }
    bool Close() {
        // The closed container must be popped first, so that Value counts it as one element of its
        // parent. After the top-level container no frame is left, which Value allows for.
        m_frames.pop_back();
        return Value();
    }
    int m_maxDepth;
    std::vector<Frame> m_frames;
    std::string m_syntax;
};

// nlohmann's messages start with their exception id and may quote a whole long token.
std::string SyntaxMessage(std::string what) {
    // Cuts the bracketed id only at the very start: "[json.exception.parse_error.101] parse error"
    // becomes "parse error".
    if (size_t end = what.find("] "); what.rfind("[json.", 0) == 0 && end != std::string::npos) what.erase(0, end + 2);
    constexpr size_t kMax = 160;
    if (what.size() > kMax) what = what.substr(0, kMax) + "...";
    return what;
}

// A pointer into a value nested a hundred levels deep is long; its start says enough.
std::string ShortPointer(std::string pointer) {
    constexpr size_t kMax = 96;
    if (pointer.size() > kMax) pointer = pointer.substr(0, kMax) + "...";
    return pointer;
}

// Appends value to out and returns false once out is longer than budget, which ends all outer
// calls too. Each container adds its bracket before descending, so the budget also bounds the
// recursion depth.
bool Excerpt(const json& j, std::string& out, size_t budget) {
    if (out.size() > budget) return false;
    switch (j.type()) {
        case json::value_t::array: {
            out += '[';
            bool first = true;
            for (const json& e : j) {
                if (!first) out += ',';
                first = false;
                if (!Excerpt(e, out, budget)) return false;
            }
            out += ']';
            break;
        }
        case json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (!first) out += ',';
                first = false;
                // Wrapping the key as a JSON string gives it the same quoting and escaping as a
                // string value; cutting it first avoids copying a huge key.
                if (!Excerpt(json(it.key().substr(0, budget)), out, budget)) return false;
                out += ':';
                if (!Excerpt(it.value(), out, budget)) return false;
            }
            out += '}';
            break;
        }
        case json::value_t::string: {
            const auto& s = j.get_ref<const std::string&>();
            // The cut can split a multi-byte character, and the default error handler would throw
            // on that; replace substitutes it instead.
            out += json(s.substr(0, budget)).dump(-1, ' ', false, json::error_handler_t::replace);
            break;
        }
        default: out += j.dump(); break;
    }
    return out.size() <= budget;
}

}  // namespace

json ParseJsonInput(std::string_view text, const JsonLimits& limits) {
    // Checked before any parsing; a text of exactly maxBytes is accepted.
    if (text.size() > limits.maxBytes)
        throw JsonInputError("", "the text is " + std::to_string(text.size()) + " bytes, more than the limit of " +
                                     std::to_string(limits.maxBytes));
    DepthCheck check(limits.maxDepth);
    if (!json::sax_parse(text.begin(), text.end(), &check)) {
        if (check.tooDeep)
            throw JsonInputError(ShortPointer(check.pointer),
                                 "nested deeper than " + std::to_string(limits.maxDepth) + " levels");
        throw JsonInputError("", "not valid JSON: " + SyntaxMessage(check.syntax()));
    }
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        throw JsonInputError("", "not valid JSON: " + SyntaxMessage(e.what()));
    }
}

bool JsonToFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // Tested as a double, before narrowing. 1e39 is finite as a double but above float's maximum
    // of about 3.4e38, so it is refused and out keeps its old value.
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

std::string JsonExcerpt(const json& value, size_t maxChars) {
    std::string out;
    // Excerpt may overshoot before it notices, so the text is cut here. With maxChars 4, [1,2,3]
    // gives "[1,2...", the dots coming on top of the limit.
    if (!Excerpt(value, out, maxChars) || out.size() > maxChars) {
        out.resize(std::min(out.size(), maxChars));
        out += "...";
    }
    return out;
}

}  // namespace sky
