/*
 * Turns a std::type_info into a readable type name without its namespaces, worked out once per
 * type and kept in a map that all threads share behind a mutex.
 */
#include "platform/core/detail/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace sky::detail {

const char* ShortTypeNameCStr(const std::type_info& type) {
    static std::mutex mutex;
    static std::map<std::type_index, std::string> names;
    std::lock_guard lock(mutex);
    auto [it, inserted] = names.try_emplace(std::type_index(type));
    if (inserted) {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
        std::string full = status == 0 && demangled ? demangled.get() : type.name();
        // Drop namespaces, but not "::" inside template arguments.
        size_t depth = 0, cut = 0;
        // For a::B<c::D> the cut lands after "a::"; the second "::" is at depth 1 and skipped,
        // giving B<c::D>.
        for (size_t i = 0; i < full.size(); ++i) {
            if (full[i] == '<') ++depth;
            else if (full[i] == '>' && depth) --depth;
            else if (depth == 0 && full[i] == ':' && i + 1 < full.size() && full[i + 1] == ':') cut = i + 2;
        }
        it->second = full.substr(cut);
    }
    // Map nodes don't move and no entry is erased, so the pointer outlives the lock.
    return it->second.c_str();
}

}  // namespace sky::detail
