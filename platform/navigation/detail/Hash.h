#pragma once
// 64-bit XXH3 (Debian's libxxhash), for cache keys and checksums of the nav-mesh cache. Not a
// defence against a crafted file (the cache is the game's own data); it catches damage and
// stale inputs. It runs at memory speed, so checking a whole cache file costs next to nothing
// beside reading it.
#define XXH_STATIC_LINKING_ONLY  // XXH3_state_t on the stack
#include <xxhash.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace sky::nav {

// Streaming hash; copies carry on from the same state (a settings prefix shared by many keys).
class Hasher {
public:
    Hasher() { XXH3_64bits_reset(&m_state); }
    Hasher(const Hasher& other) { XXH3_copyState(&m_state, &other.m_state); }
    Hasher& operator=(const Hasher& other) {
        XXH3_copyState(&m_state, &other.m_state);
        return *this;
    }

    void Bytes(const void* data, size_t size) { XXH3_64bits_update(&m_state, data, size); }
    template <class T> void Value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void Text(std::string_view s) { Value(s.size()); Bytes(s.data(), s.size()); }
    uint64_t Digest() const { return XXH3_64bits_digest(&m_state); }

private:
    XXH3_state_t m_state;
};

inline uint64_t HashBytes(const void* data, size_t size) { return XXH3_64bits(data, size); }

}  // namespace sky::nav
