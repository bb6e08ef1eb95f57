/*
 * Makes damaged JSON text from a parsed document. Mutate lists a pointer to each node it walks,
 * changes up to three nodes in place, lists them again after each change and prints the result,
 * now and then damaging the printed bytes too. The walk also gathers the document's strings, which
 * Twist swaps in. All random choices draw from one generator, so adding or removing a draw shifts
 * what the same seed gives afterwards.
 */
#pragma once
// A deterministic mutator for JSON inputs: the same seed gives the same sequence of inputs.
// It changes the structure (values of other kinds, out-of-range numbers, deleted and added keys,
// strings swapped for other strings of the same document, deep nesting) and, less often, the
// bytes (cut short, a character flipped or inserted).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace sky::fuzz {

using nlohmann::json;

class Mutator {
public:
    explicit Mutator(uint64_t seed) : m_rng(seed) {}

    // The distribution includes both ends, hence n - 1: Below(6) gives 0 to 5. For n of 1 or less
    // the answer is 0 and the generator does not advance.
    int Below(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool Chance(int percent) { return Below(100) < percent; }
    // `from` must not be empty: Below(0) gives 0, an index past the end. The result refers into
    // `from` and lives no longer than it.
    template <class T> const T& Pick(const std::vector<T>& from) { return from[static_cast<size_t>(Below(static_cast<int>(from.size())))]; }

    // A value worth trying where any value goes.
    json Interesting() {
        static const std::vector<json> values = {
            1e39, -1e308, 1e308, 3.4028235e38, -3.5e38, -0.0, 0, -1, 1, 2147483647, 2147483648LL, -2147483649LL,
            INT64_MAX, UINT64_MAX, 1e-45, 0.5, "", "#ZZZZZZ", "../../etc/passwd", "/dev/null", "Canvas/Coins", ".",
            "templates/../scenes/GamePlay.json", "%s%n", nullptr, true, false, json::array(), json::object(),
            json::array({1, 2}), json::array({0, 0, 0, 0, 0}), json::object({{"path", "."}}), json::object({{"ref", "Nope"}})};
        if (Chance(5)) return std::string(static_cast<size_t>(1 + Below(20000)), 'x');
        return Pick(values);
    }

    json Random(int depth = 0) {
        // Past depth 2 only the first four cases remain, and none of them recurses. Containers are
        // built here at depths 0, 1 and 2, so the recursion ends at depth 3.
        switch (Below(depth > 2 ? 4 : 6)) {
            case 0: return Interesting();
            case 1: return std::uniform_real_distribution<double>(-1e6, 1e6)(m_rng);
            case 2: return Below(2000) - 1000;
            case 3: return std::string(1, static_cast<char>('a' + Below(26)));
            case 4: {
                json a = json::array();
                for (int i = Below(5); i > 0; --i) a.push_back(Random(depth + 1));
                return a;
            }
            default: {
                json o = json::object();
                for (int i = Below(4); i > 0; --i) o[std::string(1, static_cast<char>('a' + Below(26)))] = Random(depth + 1);
                return o;
            }
        }
    }

    // A value like `v` but wrong in some way a reader must catch.
    json Twist(const json& v) {
        if (v.is_number() && Chance(60)) {
            double d = v.get<double>();
            const double factors[] = {-1, 1e6, 1e38, 1e300, 0, 0.5};
            if (Chance(30)) {
                if (!v.is_number_integer()) return d + 1;
                int64_t i = v.get<int64_t>();
                return i == INT64_MAX ? json(INT64_MIN) : json(i + 1);  // wraps on purpose, without overflow
            }
            // The product is a double, so the integer 7 times 0.5 becomes 3.5. It can overflow to
            // infinity, as 1e10 times 1e300 does, which the library prints as null.
            return d * factors[Below(6)];
        }
        if (v.is_string() && !m_strings.empty() && Chance(60)) return Pick(m_strings);
        if (v.is_array() && !v.empty() && Chance(50)) {
            // Drops or repeats one element: [1, 2, 3] may become [1, 3] or [1, 2, 3, 2].
            json a = v;
            if (Chance(50)) a.erase(a.begin() + Below(static_cast<int>(a.size())));
            else a.push_back(a[static_cast<size_t>(Below(static_cast<int>(a.size())))]);
            return a;
        }
        return Chance(50) ? Interesting() : Random();
    }

    // Text for `doc` with a few mutations applied.
    std::string Mutate(json doc) {
        m_strings.clear();
        std::vector<json::json_pointer> nodes;
        Walk(doc, json::json_pointer(), nodes);
        bool deep = false;
        for (int n = 1 + Below(3); n > 0 && !nodes.empty(); --n) {
            const json::json_pointer& at = Pick(nodes);
            if (!doc.contains(at)) continue;
            json& node = doc[at];
            switch (Below(8)) {
                case 0: node = Interesting(); break;
                case 1: node = Random(); break;
                case 2:
                    // Erasing goes through the parent and leaves `node` dangling, so nothing after
                    // the switch may use it. The root has no parent, so for it the round changes
                    // nothing.
                    if (!at.empty()) {
                        json& parent = doc[at.parent_pointer()];
                        if (parent.is_object()) parent.erase(at.back());
                        else if (parent.is_array()) parent.erase(parent.begin() + std::stoi(at.back()));
                    }
                    break;
                case 3:
                    if (node.is_object()) node["unexpected" + std::to_string(Below(3))] = Random();
                    else node = Twist(node);
                    break;
                case 4:
                    if (!deep) {
                        // Only a mark goes into the document; the nesting is spliced into the
                        // printed text below. Walk and dump therefore never recurse through its up
                        // to 100000 levels.
                        node = kDeepMark;
                        deep = true;
                    }
                    break;
                default: node = Twist(node); break;
            }
            // A change can add, remove or shift nodes, so the old pointers are stale. The strings
            // are not cleared, so those from before the change stay available to Twist.
            nodes.clear();
            Walk(doc, json::json_pointer(), nodes);
        }
        std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
        if (deep) {
            const int depths[] = {60, 64, 65, 127, 128, 129, 1000, 20000, 100000};
            int d = depths[Below(9)];
            std::string open = Chance(50) ? "[" : "{\"a\":", close = open == "[" ? "]" : "}";
            std::string nest;
            nest.reserve(static_cast<size_t>(d) * (open.size() + 1));
            for (int i = 0; i < d; ++i) nest += open;
            nest += "1";
            for (int i = 0; i < d; ++i) nest += close;
            // Searched for as dump wrote it, with its quotes and escaped control characters. A
            // later round may have removed the mark, and then the text stays as it is.
            std::string mark = json(kDeepMark).dump();
            if (size_t p = text.find(mark); p != std::string::npos) text.replace(p, mark.size(), nest);
        }
        if (Chance(8)) text = MutateBytes(std::move(text));
        return text;
    }

    std::string MutateBytes(std::string text) {
        if (text.empty()) return "{";
        // A valid index, 0 to size - 1, so the cut below drops at least one character. The cap
        // keeps the cast to int from going negative.
        size_t at = static_cast<size_t>(Below(static_cast<int>(std::min<size_t>(text.size(), INT32_MAX))));
        switch (Below(4)) {
            case 0: text.resize(at); break;
            case 1: text[at] = static_cast<char>(Below(256)); break;
            case 2: text.insert(at, Pick(std::vector<std::string>{"\"", "[", "]", "{", "}", ",", ":", "\\u0000", "\xff", "-", "e999"})); break;
            default: text.insert(at, text.substr(at, static_cast<size_t>(Below(200)))); break;
        }
        return text;
    }

private:
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the d,
    // e and e of "deep" would join the first escape.
    static constexpr const char* kDeepMark = "\x01" "deep" "\x01";
    void Walk(const json& j, const json::json_pointer& at, std::vector<json::json_pointer>& out) {
        if (out.size() > 20000) return;
        out.push_back(at);
        if (j.is_string() && m_strings.size() < 2000) m_strings.push_back(j);
        if (j.is_object())
            for (auto it = j.begin(); it != j.end(); ++it) Walk(it.value(), at / it.key(), out);
        else if (j.is_array())
            for (size_t i = 0; i < j.size(); ++i) Walk(j[i], at / i, out);
    }
    std::mt19937_64 m_rng;
    std::vector<json> m_strings;
};

}  // namespace sky::fuzz
