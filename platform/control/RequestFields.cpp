/*
 * Looks up request fields and checks their type and range, throwing ControlError on the first
 * mismatch. Every reader rests on Optional, which finds the key; Require adds the refusal of a
 * missing field, and the typed readers add their checks on top. The optional readers test for
 * presence and then hand over to the required ones, so a field that is present must be valid, and
 * an explicit null is refused rather than treated as absent.
 */
#include "platform/control/RequestFields.h"

#include <cmath>
#include <cstring>

namespace sky::control {

void AllowOnly(const json& request, std::initializer_list<const char*> allowed) {
    for (auto it = request.begin(); it != request.end(); ++it) {
        const std::string& key = it.key();
        if (key == "op" || key == "id") continue;
        bool known = false;
        for (const char* a : allowed)
            if (key == a) { known = true; break; }
        // ControlConsole::Answer has checked that "op" is a string before a handler runs; value()
        // would throw a JSON type error on any other kind.
        if (!known) throw ControlError("unknown field '" + key + "' for op '" + request.value("op", "") + "'");
    }
}

const json* Optional(const json& request, const char* name) {
    auto it = request.find(name);
    // The pointer leads into the request itself, so it is good only while the request lives
    // unchanged. A field holding null still gives a non-null pointer.
    return it == request.end() ? nullptr : &*it;
}

const json& Require(const json& request, const char* name) {
    if (const json* v = Optional(request, name)) return *v;
    throw ControlError(std::string("missing field '") + name + "'");
}

std::string KindOf(const json& value) {
    switch (value.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return "a number";
        default: return "an unsupported value";
    }
}

std::optional<int64_t> AsInteger(const json& value) {
    // Must come before the signed test, because is_number_integer is true for unsigned values too.
    // In the other order 9223372036854775808 would be converted to a negative number instead of
    // giving nullopt.
    if (value.is_number_unsigned()) {
        auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        // The checks come before the cast, since converting a double outside int64's range is
        // undefined. 3.0 equals its floor and gives 3, 3.5 does not and gives nullopt; -2^63
        // itself is still in range.
        double d = value.get<double>();
        // 2^63 is the first double past int64's range.
        if (!std::isfinite(d) || d != std::floor(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
            return std::nullopt;
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::string RequireString(const json& request, const char* name) {
    const json& v = Require(request, name);
    if (!v.is_string()) throw ControlError(std::string("field '") + name + "' must be a string, not " + KindOf(v));
    return v.get<std::string>();
}

std::optional<std::string> OptionalString(const json& request, const char* name) {
    if (!Optional(request, name)) return std::nullopt;
    return RequireString(request, name);
}

int64_t RequireInt(const json& request, const char* name, int64_t lo, int64_t hi) {
    const json& v = Require(request, name);
    auto i = AsInteger(v);
    if (!i) {
        // A number is quoted by its value, such as 3.5, because "not a number" would be
        // misleading; anything else is named by its kind.
        throw ControlError(std::string("field '") + name + "' must be a whole number, not " +
                           (v.is_number() ? v.dump() : KindOf(v)));
    }
    if (*i < lo || *i > hi) {
        throw ControlError(std::string("field '") + name + "' must be between " + std::to_string(lo) + " and " +
                           std::to_string(hi) + ", not " + std::to_string(*i));
    }
    return *i;
}

double RequireNumber(const json& request, const char* name, double lo, double hi) {
    const json& v = Require(request, name);
    if (!v.is_number()) throw ControlError(std::string("field '") + name + "' must be a number, not " + KindOf(v));
    double d = v.get<double>();
    // NaN compares false with both bounds and would pass the range tests, so isfinite is needed as
    // well.
    if (!std::isfinite(d) || d < lo || d > hi) {
        // Dumping through json gives a short form such as 1e-06, where std::to_string would write
        // a fixed six decimals.
        throw ControlError(std::string("field '") + name + "' must be between " + json(lo).dump() + " and " +
                           json(hi).dump() + ", not " + v.dump());
    }
    return d;
}

std::optional<double> OptionalNumber(const json& request, const char* name, double lo, double hi) {
    if (!Optional(request, name)) return std::nullopt;
    return RequireNumber(request, name, lo, hi);
}

}  // namespace sky::control
